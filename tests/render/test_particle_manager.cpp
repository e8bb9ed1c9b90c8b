// The particle manager and its emitters: spawning within the limit of live
// effects, prewarming, the emitter's colour, layer and transform, the
// finished effects leaving with signal 17 (listeners that spawn included),
// definitions overwritten while their effects run, emitters that go first,
// and the particle track stopping a real emitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/motion/AnimParticle.h"
#include "tests/render/ParticleFixture.h"

using particletest::StillDef;

namespace {

class Particles : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    Open();
  }
};

TEST_F(Particles, SpawnRefusesOnlyWhileMoreThanTwentyEffectsAreLive) {
  Define("steady", StillDef(4, 10.0f));
  ParticleManager* m = Manager();
  EXPECT_EQ(m->Spawn(nullptr, "Steady", 0, 0), nullptr);  // names are compared case by case
  EXPECT_EQ(m->Spawn(nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(RootChildren(), 0);
  for (int i = 0; i < 20; ++i) ASSERT_NE(m->Spawn(nullptr, "steady", 0, 0), nullptr) << i;
  ASSERT_EQ(m->GetLiveCount(), 20u);
  ParticleEmitter* last = m->Spawn(nullptr, "steady", 3, 4);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(m->GetLiveCount(), 21u);
  EXPECT_EQ(last->GetParent(), gfx->GetRoot());
  EXPECT_EQ(last->GetPosition(), math::vector2(3.0f, 4.0f));
  EXPECT_EQ(last->GetSprite(), m->GetLive(20));
  EXPECT_EQ(last->GetSprite()->GetOwner(), last);
  EXPECT_EQ(m->Spawn(nullptr, "steady", 0, 0), nullptr);
  EXPECT_EQ(m->GetLiveCount(), 21u);
  EXPECT_EQ(RootChildren(), 21);
}

TEST_F(Particles, PrewarmRunsOneUpdateForEachStepBelowTheTime) {
  // 40 a second emits exactly one particle in each update of 0.025 s.
  Define("steady", StillDef(100, 40.0f));
  const struct {
    float seconds;
    std::uint32_t updates;
  } cases[] = {{0.0f, 0}, {0.025f, 1}, {0.05f, 2}, {0.06f, 3}, {-1.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    ParticleEmitter* e = Manager()->Spawn(nullptr, "steady", 0, 0);
    ASSERT_NE(e, nullptr);
    e->Prewarm(c.seconds);
    EXPECT_EQ(e->GetSprite()->GetCount(), c.updates);
  }
}

TEST_F(Particles, TheEmitterColourScalesOnlyTheParticlesAlpha) {
  ParticleDef d = StillDef(1, 0.0f);
  d.beginColor = 0xFF123456u;
  Define("dot", std::move(d));
  ParticleEmitter* e = Manager()->Spawn(nullptr, "dot", 20, 20);
  ASSERT_NE(e, nullptr);
  e->SetFadeable(true);  // particles never fade: they queue plain quads
  const struct {
    std::uint32_t argb;
    int mode;
    std::uint32_t drawn;
  } cases[] = {{0x80FFFFFFu, 2, 0x80123456u},
               {0x80000000u, 0, 0x80123456u},
               {0x00FFFFFFu, 1, 0x00123456u},
               {0xFF000000u, 2, 0xFF123456u}};
  // Drawn before its first step, the burst's particle is a square of its
  // size at its birth place.
  gfx->Render();
  ASSERT_EQ(gfx->queued.size(), 1u);
  const Particle& p = e->GetSprite()->GetParticles()[0];
  EXPECT_FLOAT_EQ(gfx->queued[0].v[0].x, p.position.x - 5.0f + 0.5f);
  EXPECT_FLOAT_EQ(gfx->queued[0].v[3].y, p.position.y + 5.0f + 0.5f);
  EXPECT_EQ(gfx->queued[0].v[3].u, 1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argb);
    e->SetColor(c.argb, c.mode);
    EXPECT_FLOAT_EQ(e->GetSprite()->GetAlphaMultiplier(),
                    static_cast<float>(c.argb >> 24) / 255.0f);
    gfx->queued.clear();
    gfx->Render();
    ASSERT_EQ(gfx->queued.size(), 1u);
    EXPECT_FALSE(gfx->faded[0]);
    for (const QuadVertex& v : gfx->queued[0].v) EXPECT_EQ(v.color, c.drawn);
  }
}

TEST_F(Particles, TheEmitterHandsItsSpriteTheLayerAndTheDepthOfItsWorldY) {
  ParticleDef d = StillDef(2, 0.0f);
  d.sort = 5;
  Define("dot", std::move(d));
  Model* parent = Model::Create(nullptr);
  parent->SetPosition(math::vector2(0.0f, 30.0f));
  ParticleEmitter* e = Manager()->Spawn(parent, "dot", 10, 7.8f);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsDynamic());
  EXPECT_EQ(e->GetParent(), parent);
  EXPECT_EQ(e->GetSprite()->GetLayer(true), 5);
  gfx->Render();
  EXPECT_EQ(e->GetLayer(false, false), 5 + 37);
  e->SetLayer(9, true, true);
  EXPECT_EQ(e->GetSprite()->GetLayer(true), 9);
  gfx->Render();
  EXPECT_EQ(e->GetLayer(true, true), 9 + 37);
  // Only the particle sprite is drawn, one quad a particle.
  gfx->queued.clear();
  gfx->Render();
  EXPECT_EQ(gfx->queued.size(), 2u);
}

TEST_F(Particles, ABurstEndsWithOneSignalCarryingItsEmitterWhichIsThenReleased) {
  Define("puff", StillDef(30, 0.0f, 0.5f));
  ParticleEmitter* e = Manager()->Spawn(nullptr, "puff", 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSprite()->GetCount(), 30u);
  int frame = 0;
  for (; frame < 20 && finished.empty(); ++frame) {
    const std::uint32_t before = e->GetSprite()->GetCount();
    Manager()->Update(0.1f);
    if (finished.empty()) {
      EXPECT_LE(e->GetSprite()->GetCount(), before);
    }
  }
  // Six updates take the 0.5 s life, the next one finds the effect ended.
  EXPECT_EQ(frame, 7);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], e);
  EXPECT_EQ(Manager()->GetLiveCount(), 0u);
  EXPECT_EQ(RootChildren(), 0);
  Manager()->Update(0.1f);
  EXPECT_EQ(finished.size(), 1u);
}

TEST_F(Particles, ListenersOfTheFinishedSignalMaySpawnDuringTheWalk) {
  Define("puff", StillDef(3, 0.0f, 0.05f));
  Define("steady", StillDef(4, 10.0f));
  SignalConnection respawn;
  int spawned = 0;
  // One listener also keeps the first emitter: it outlives its effect.
  ParticleEmitter* kept = nullptr;
  respawn.Connect(GetSignal(SIGNAL_PARTICLES_FINISHED), [&spawned, &kept](SignalValue v) {
    if (!kept) {
      kept = FromSignalValue<ParticleEmitter*>(v);
      kept->AddRef();
    }
    if (ParticleManager::Instance()->Spawn(nullptr, "steady", 0, 0)) ++spawned;
  });
  for (int i = 0; i < 3; ++i) ASSERT_NE(Manager()->Spawn(nullptr, "puff", 0, 0), nullptr);
  Manager()->Update(0.1f);  // every particle dies
  Manager()->Update(0.1f);  // every effect ends, and each listener spawns
  EXPECT_EQ(finished.size(), 3u);
  EXPECT_EQ(spawned, 3);
  ASSERT_EQ(Manager()->GetLiveCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Manager()->GetLive(i)->GetDefinition(), Manager()->FindDefinition("steady"));
  respawn.Disconnect();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetSprite(), nullptr);
  kept->Stop();
  EXPECT_EQ(kept->Release(), 0);
}

TEST_F(Particles, ARedefinitionReachesRunningEffectsWithinTheirCapacity) {
  const std::uint32_t one = MakeTexture("one.png", 8, 8);
  const std::uint32_t two = MakeTexture("two.png", 8, 8);
  ParticleDef first = StillDef(5, 1000.0f);
  first.texture = gfx->FindTexture("one.png");
  Define("spark", std::move(first));
  ParticleEmitter* e = Manager()->Spawn(nullptr, "spark", 0, 0);
  ASSERT_NE(e, nullptr);
  ParticleSprite* s = e->GetSprite();
  ASSERT_EQ(s->GetCapacity(), 5u);
  Manager()->Update(0.02f);
  ASSERT_EQ(s->GetCount(), 5u);
  EXPECT_EQ(gfx->Refs(one), 2);

  ParticleDef second = StillDef(500, 1000.0f);
  second.texture = gfx->FindTexture("two.png");
  second.blend = BLEND_ADDITIVE;
  Define("spark", std::move(second));
  ParticleDef* stored = Manager()->FindDefinition("spark");
  EXPECT_EQ(s->GetDefinition(), stored);
  EXPECT_EQ(stored->limit, 500u);
  EXPECT_EQ(Manager()->GetDefinitionCount(), 1u);
  // Kept until the frame that may still draw with it is over.
  EXPECT_EQ(gfx->Refs(one), 2);
  for (int frame = 0; frame < 5; ++frame) {
    Manager()->Update(0.02f);
    EXPECT_EQ(s->GetCount(), 5u);
  }
  EXPECT_EQ(gfx->Refs(one), 1);
  EXPECT_EQ(gfx->Refs(two), 2);
  gfx->queued.clear();
  gfx->Render();
  ASSERT_EQ(gfx->queued.size(), 5u);
  EXPECT_EQ(gfx->queued[0].texture, two);
  EXPECT_EQ(gfx->queued[0].blend, BLEND_ADDITIVE);
  // A new effect of the definition gets the new limit.
  ParticleEmitter* big = Manager()->Spawn(nullptr, "spark", 0, 0);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetSprite()->GetCapacity(), 500u);
  // The manager's texture goes with it.
  Singleton<ParticleManager>::Destroy();
  EXPECT_EQ(gfx->Refs(two), 1);
  EXPECT_EQ(e->GetSprite(), nullptr);
  EXPECT_EQ(big->GetSprite(), nullptr);
  e->Release();  // an emitter that lost its sprite goes quietly
}

TEST_F(Particles, AnEffectWhoseEmitterGoesFirstEndsByItselfInWorldSpace) {
  Define("steady", StillDef(50, 100.0f, 0.1f));
  Model* parent = Model::Create(nullptr);
  parent->SetPosition(math::vector2(40.0f, 50.0f));
  ParticleEmitter* e = Manager()->Spawn(parent, "steady", 0, 0);
  ASSERT_NE(e, nullptr);
  ParticleSprite* s = e->GetSprite();
  Manager()->Update(0.05f);
  const std::uint32_t alive = s->GetCount();
  ASSERT_GT(alive, 0u);
  // Equal lives keep no particular order, so the places are compared as a
  // set.
  auto places = [s] {
    std::vector<std::pair<float, float>> out;
    for (std::uint32_t i = 0; i < s->GetCount(); ++i)
      out.emplace_back(s->GetParticles()[i].position.x, s->GetParticles()[i].position.y);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto where = places();
  for (const auto& p : where) EXPECT_NEAR(p.first, 40.0f, 5.0f);
  parent->Release();  // the emitter with it
  EXPECT_EQ(s->GetOwner(), nullptr);
  EXPECT_EQ(s->GetRunningRate(), 0.0f);
  Manager()->Update(0.04f);
  EXPECT_EQ(s->GetCount(), alive);  // older, not more
  EXPECT_EQ(places(), where);
  for (int frame = 0; frame < 10 && Manager()->GetLiveCount(); ++frame) Manager()->Update(0.04f);
  EXPECT_EQ(Manager()->GetLiveCount(), 0u);
  EXPECT_TRUE(finished.empty());  // no emitter to tell about
}

TEST_F(Particles, AnEffectThatFollowedItsEmitterLetsGoOfItWhenTheEmitterGoes) {
  Define("steady", StillDef(50, 100.0f, 0.2f));
  Model* parent = Model::Create(nullptr);
  ParticleEmitter* e = Manager()->Spawn(parent, "steady", 10, 10);
  ASSERT_NE(e, nullptr);
  ParticleSprite* s = e->GetSprite();
  e->SetSpriteParent(e);
  Manager()->Update(0.05f);
  parent->SetPosition(math::vector2(30.0f, 0.0f));
  Manager()->Update(0.05f);
  ASSERT_GT(s->GetCount(), 5u);
  float leftmost = 1e9f;
  for (std::uint32_t i = 0; i < s->GetCount(); ++i)
    leftmost = std::min(leftmost, s->GetParticles()[i].position.x);
  EXPECT_GT(leftmost, 30.0f);  // the first ones were carried along
  // The node they followed is gone: the next steps must not ask it where
  // it is.
  parent->Release();
  for (int frame = 0; frame < 10 && Manager()->GetLiveCount(); ++frame) Manager()->Update(0.05f);
  EXPECT_EQ(Manager()->GetLiveCount(), 0u);
}

TEST_F(Particles, StopEndsTheEmissionAndTheEffectEndsWithItsLastParticle) {
  Define("steady", StillDef(100, 100.0f, 0.2f));
  ParticleEmitter* e = Manager()->Spawn(nullptr, "steady", 0, 0);
  ASSERT_NE(e, nullptr);
  ParticleSprite* s = e->GetSprite();
  for (int frame = 0; frame < 5; ++frame) Manager()->Update(0.05f);
  std::uint32_t alive = s->GetCount();
  ASSERT_GT(alive, 10u);
  e->Stop();
  int frames = 0;
  while (finished.empty() && frames < 20) {
    Manager()->Update(0.05f);
    ++frames;
    if (!finished.empty()) break;
    EXPECT_LE(s->GetCount(), alive) << frames;
    alive = s->GetCount();
    EXPECT_EQ(Manager()->GetLiveCount(), 1u);
  }
  // 0.2 s of life at 0.05 s a frame: four frames to die, one to end.
  EXPECT_EQ(frames, 5);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], e);
}

TEST_F(Particles, TheParticleTrackStopsTheEmitterItHolds) {
  Define("steady", StillDef(100, 100.0f, 0.2f));
  ParticleEmitter* e = Manager()->Spawn(nullptr, "steady", 0, 0);
  ASSERT_NE(e, nullptr);
  std::unique_ptr<AnimParticle> track(new AnimParticle());
  track->AddKey(0.0f, 1);
  track->AddKey(0.5f, -1);
  track->End(nullptr);
  track->InitState(e);
  ASSERT_TRUE(track->SetEmitter(e, e));
  track->Apply(0.1f, e);
  EXPECT_EQ(e->GetSprite()->GetRunningRate(), 100.0f);
  track->Apply(0.6f, e);
  EXPECT_EQ(e->GetSprite()->GetRunningRate(), 0.0f);
  track->ReleaseState(e);
}

}  // namespace
