// The particle simulation: how many particles a step emits, fixed steps while
// a wobble is on, the colour and size stages, death and the order of the
// living, start velocities by type, the forces and wobbles of one step, a
// run repeated from its seed, and emission zones built from mask pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Random.h"
#include "render/scene/TransformNode.h"
#include "tests/render/ParticleFixture.h"
#include "tests/render/TextureFixture.h"

using math::vector2;
using particletest::StillDef;

namespace {

using Places = std::vector<std::pair<float, float>>;

// The particles' places as a set: equal lives keep no particular order.
Places PlacesOf(const ParticleSprite& s) {
  Places out;
  for (std::uint32_t i = 0; i < s.GetCount(); ++i)
    out.emplace_back(s.GetParticles()[i].position.x, s.GetParticles()[i].position.y);
  std::sort(out.begin(), out.end());
  return out;
}

class ParticleSim : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    Open();
    owner.SetPosition(vector2(100.0f, 50.0f));
  }
  // An effect of the definition on the owner, kept by the test.
  std::unique_ptr<ParticleSprite> Make(ParticleDef& d) {
    return std::make_unique<ParticleSprite>(&owner, &d);
  }

  TransformNode owner{"owner"};
};

// --- emission -----------------------------------------------------------------

TEST_F(ParticleSim, TenASecondInStepsOf30MillisecondsEmitsOnTheFourthStep) {
  ParticleDef d = StillDef(100, 10.0f);
  auto s = Make(d);
  const std::uint32_t counts[] = {0, 0, 0, 1, 1, 1, 2};
  const float remainders[] = {0.3f, 0.6f, 0.9f, 0.2f, 0.5f, 0.8f, 0.1f};
  for (int step = 0; step < 7; ++step) {
    SCOPED_TRACE(step);
    s->Update(0.03f);
    EXPECT_EQ(s->GetCount(), counts[step]);
    EXPECT_NEAR(s->GetRemainder(), remainders[step], 1e-5f);
  }
}

TEST_F(ParticleSim, EmissionStopsAtTheLimitWhileTheRemainderAdvances) {
  ParticleDef d = StillDef(3, 90.0f);
  auto s = Make(d);
  s->Update(0.025f);  // 2.25: two
  EXPECT_EQ(s->GetCount(), 2u);
  EXPECT_NEAR(s->GetRemainder(), 0.25f, 1e-5f);
  s->Update(0.025f);  // 2.5: room for one
  EXPECT_EQ(s->GetCount(), 3u);
  EXPECT_NEAR(s->GetRemainder(), 0.5f, 1e-5f);
  s->Update(0.025f);  // full: no emission at all
  EXPECT_EQ(s->GetCount(), 3u);
  EXPECT_NEAR(s->GetRemainder(), 0.5f, 1e-5f);
}

TEST_F(ParticleSim, ABurstEmitsItsLimitAtOnceAndNothingLater) {
  ParticleDef d = StillDef(30, 0.0f, 0.1f);
  auto s = Make(d);
  EXPECT_EQ(s->GetCount(), 30u);
  EXPECT_EQ(s->GetRunningRate(), 0.0f);
  EXPECT_FALSE(s->IsFinished());
  s->Update(0.05f);
  EXPECT_EQ(s->GetCount(), 30u);
  EXPECT_FALSE(s->IsFinished());
  s->Update(0.05f);  // 0.1 - 0.05 - 0.05 is exactly 0: they die in this step
  EXPECT_EQ(s->GetCount(), 0u);
  EXPECT_TRUE(s->IsFinished());
  // Without an owner a burst emits nothing.
  ParticleDef orphan = StillDef(30, 0.0f);
  ParticleSprite lone(nullptr, &orphan);
  EXPECT_EQ(lone.GetCount(), 0u);
}

TEST_F(ParticleSim, AStepOfNoTimeEmitsNothing) {
  ParticleDef d = StillDef(50, 100.0f);
  auto s = Make(d);
  s->Update(0.0f);
  EXPECT_EQ(s->GetCount(), 0u);
  s->Update(0.02f);
  EXPECT_EQ(s->GetCount(), 2u);
}

TEST_F(ParticleSim, AWobbleStepsInFixedQuartersOfATenthAndCarriesTheRest) {
  // 100 a second: a step of 0.025 emits 2.5, one of 0.06 emits 6.
  const struct {
    const char* what;
    float timeScale, velocityScale;
    std::uint32_t afterFirst;
    float carried;
  } cases[] = {{"time wobble", 0.5f, 0.0f, 5, 0.01f},
               {"velocity wobble", 0.0f, 0.5f, 5, 0.01f},
               {"no wobble", 0.0f, 0.0f, 6, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleDef d = StillDef(100, 100.0f);
    d.timeScale = c.timeScale;
    d.velocityScale = c.velocityScale;
    auto s = Make(d);
    s->Update(0.06f);
    EXPECT_EQ(s->GetCount(), c.afterFirst);
    EXPECT_NEAR(s->GetStepTime(), c.carried, 1e-6f);
    if (c.carried == 0.0f) continue;
    s->Update(0.014f);  // 0.024 owed: no step
    EXPECT_EQ(s->GetCount(), 5u);
    s->Update(0.002f);  // 0.026: one more
    EXPECT_EQ(s->GetCount(), 7u);
    EXPECT_NEAR(s->GetStepTime(), 0.001f, 1e-6f);
  }
}

// --- ageing and death -----------------------------------------------------------

TEST_F(ParticleSim, StagesBlendColourAndSizeAndTheEndFadesToNothing) {
  // The defaults: red, green, blue at 0.25, 0.5, 0.7; sizes 10, 20, 10.
  const struct {
    float age;
    std::uint32_t colour;
    float size;
  } cases[] = {{0.1f, 0xFFFF0000u, 10.0f},
               {0.375f, 0xFF7F7F00u, 15.0f},
               {0.6f, 0xFF007F7Fu, 15.0f},
               {0.85f, 0x7F00007Fu, 5.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    ParticleDef d;
    d.SetDefaults();
    d.limit = 1;
    d.lifeValue = 1.0f;
    d.lifeDelta = 0.0f;
    auto s = Make(d);
    s->Update(c.age);
    ASSERT_EQ(s->GetCount(), 1u);
    EXPECT_EQ(s->GetParticles()[0].colour, c.colour);
    EXPECT_NEAR(s->GetParticles()[0].size, c.size, 1e-4f);
  }
}

TEST_F(ParticleSim, ALifeOfNoTimeOrNoNumberEndsInTheFirstStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float life : {0.0f, -1.0f, nan}) {
    SCOPED_TRACE(life);
    ParticleDef d = StillDef(20, 0.0f, life);
    auto s = Make(d);
    ASSERT_EQ(s->GetCount(), 20u);
    s->Update(0.01f);
    EXPECT_EQ(s->GetCount(), 0u);
    EXPECT_TRUE(s->IsFinished());
  }
}

TEST_F(ParticleSim, TheLivingStaySortedSoonestToDieFirst) {
  ParticleDef d = StillDef(200, 300.0f, 0.5f);
  d.lifeDelta = 0.8f;
  auto s = Make(d);
  std::uint32_t born = 0, most = 0;
  for (int frame = 0; frame < 40; ++frame) {
    const std::uint32_t before = s->GetCount();
    s->Update(1.0f / 60.0f);
    born += 5;  // 300 / 60
    most = std::max(most, s->GetCount());
    EXPECT_LE(s->GetCount(), before + 5);
    for (std::uint32_t i = 1; i < s->GetCount(); ++i)
      ASSERT_LE(s->GetParticles()[i - 1].life, s->GetParticles()[i].life) << frame;
    for (std::uint32_t i = 0; i < s->GetCount(); ++i) ASSERT_GT(s->GetParticles()[i].life, 0.0f);
  }
  // Lives of 0.1 to 0.9 s: some have died, many live.
  EXPECT_LT(s->GetCount(), born);
  EXPECT_GT(most, 50u);
}

// --- motion -----------------------------------------------------------------------

// What a start velocity is made of: the velocity itself turned by the
// angle, or the unit vector away from the emitter times a speed, turned a
// quarter or not.
enum class Start { ROTATED, RADIAL, RADIAL_TURNED, NONE };

TEST_F(ParticleSim, StartVelocitiesFollowTheVelocityType) {
  const float quarter = 1.5707964f;
  const struct {
    const char* what;
    std::uint32_t type;
    vector2 velocity;
    float angle;
    Start expect;
    float speed;
  } cases[] = {
      {"normal, turned a quarter", 1, {10.0f, 0.0f}, quarter, Start::ROTATED, 0.0f},
      {"center", 3, {3.0f, 4.0f}, 0.0f, Start::RADIAL, 5.0f},
      {"center, inward", 3, {-3.0f, 4.0f}, 0.0f, Start::RADIAL, -5.0f},
      {"tangent", 2, {3.0f, 4.0f}, 0.0f, Start::RADIAL_TURNED, 5.0f},
      {"no type", 0, {3.0f, 4.0f}, 0.0f, Start::NONE, 0.0f},
      {"no such type", 7, {3.0f, 4.0f}, 0.0f, Start::NONE, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleDef d = StillDef(8, 0.0f);
    d.typeFlags = c.type;
    d.velocity = c.velocity;
    d.velocityDelta = 0.0f;
    d.minAngle = d.maxAngle = c.angle;
    d.zoneSize = vector2(40.0f, 40.0f);
    auto s = Make(d);
    ASSERT_EQ(s->GetCount(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) {
      const Particle& p = s->GetParticles()[i];
      vector2 out = p.start - owner.GetWorldPosition();
      out.Normalize();
      vector2 want(0.0f, 0.0f);
      if (c.expect == Start::ROTATED) want = vector2(-c.velocity.y, c.velocity.x);
      if (c.expect == Start::RADIAL) want = out * c.speed;
      if (c.expect == Start::RADIAL_TURNED) want = vector2(-out.y, out.x) * c.speed;
      EXPECT_NEAR(p.velocity.x, want.x, 1e-4f) << i;
      EXPECT_NEAR(p.velocity.y, want.y, 1e-4f) << i;
    }
  }
}

TEST_F(ParticleSim, OneStepAddsEachForceAndWobble) {
  // One particle born on the owner (a zone of no size), at rest unless a
  // velocity type gives it (10, 0); one step of 0.1 s, or, with a wobble,
  // one fixed step in a frame of 0.03 s.
  struct Case {
    const char* what;
    void (*set)(ParticleDef&);
    vector2 velocity;  // after the step
    vector2 moved;     // from the birth place
  };
  const Case cases[] = {
      {"gravity and friction",
       [](ParticleDef& d) {
         d.typeFlags = ParticleDef::VELOCITY_NORMAL;
         d.gravity = vector2(0.0f, 2.0f);
         d.friction = 0.5f;
       },
       {9.5f, 0.2f},
       {0.95f, 0.02f}},
      {"linear attractor 4 to the right",
       [](ParticleDef& d) {
         d.attractor = vector2(104.0f, 50.0f);
         d.influence = 3.0f;
         d.typeFlags = ParticleDef::INFLUENCE_LINEAR;
       },
       {0.3f, 0.0f},
       {0.03f, 0.0f}},
      {"square",
       [](ParticleDef& d) {
         d.attractor = vector2(104.0f, 50.0f);
         d.influence = 4.0f;
         d.typeFlags = ParticleDef::INFLUENCE_SQUARE;
       },
       {0.1f, 0.0f},
       {0.01f, 0.0f}},
      {"square root, turned by the tangent force",
       [](ParticleDef& d) {
         d.attractor = vector2(104.0f, 50.0f);
         d.influence = 1.0f;
         d.typeFlags = ParticleDef::INFLUENCE_SQRT | ParticleDef::FORCE_TANGENT;
       },
       {0.0f, 0.2f},
       {0.0f, 0.02f}},
      {"plain attractor",
       [](ParticleDef& d) {
         d.attractor = vector2(104.0f, 50.0f);
         d.influence = 1.0f;
       },
       {0.4f, 0.0f},
       {0.04f, 0.0f}},
      {"attractor on the particle, every influence",
       [](ParticleDef& d) {
         d.attractor = vector2(100.0f, 50.0f);
         d.influence = 1.0f;
         d.typeFlags = ParticleDef::INFLUENCE_SQUARE;
       },
       {0.0f, 0.0f},
       {0.0f, 0.0f}},
      {"spring at the birth place pulls nothing",
       [](ParticleDef& d) { d.spring = 5.0f; },
       {0.0f, 0.0f},
       {0.0f, 0.0f}},
      {"time wobble",
       [](ParticleDef& d) {
         d.timeScale = 2.0f;
         d.timeOffset = 0.0f;
       },
       {0.0f, 0.0f},
       {2.0f, 0.0f}},
      {"velocity wobble",
       [](ParticleDef& d) {
         d.velocityScale = 1.0f;
         d.velocityOffset = 1.5707964f;
       },
       {0.0f, 0.0f},
       {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleDef d = StillDef(1, 0.0f);
    d.zoneSize = vector2(0.0f, 0.0f);
    d.velocity = vector2(10.0f, 0.0f);
    d.velocityDelta = 0.0f;
    d.minAngle = d.maxAngle = 0.0f;
    c.set(d);
    auto s = Make(d);
    ASSERT_EQ(s->GetCount(), 1u);
    const vector2 born = s->GetParticles()[0].position;
    EXPECT_EQ(born, vector2(100.0f, 50.0f));
    const bool wobbling = d.timeScale != 0.0f || d.velocityScale != 0.0f;
    s->Update(wobbling ? 0.03f : 0.1f);
    const Particle& p = s->GetParticles()[0];
    EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-5f);
    EXPECT_NEAR(p.position.x - born.x, c.moved.x, 1e-5f);
    EXPECT_NEAR(p.position.y - born.y, c.moved.y, 1e-5f);
  }
}

TEST_F(ParticleSim, LivingParticlesFollowTheParentNodeOnceSet) {
  ParticleDef d = StillDef(10, 0.0f);
  auto s = Make(d);
  TransformNode carrier("carrier");
  carrier.SetPosition(vector2(5.0f, 5.0f));
  s->Update(0.01f);
  const Places before = PlacesOf(*s);
  s->SetParent(&carrier);
  carrier.SetPosition(vector2(12.0f, 2.0f));
  s->Update(0.01f);
  const Places after = PlacesOf(*s);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_FLOAT_EQ(after[i].first, before[i].first + 7.0f);
    EXPECT_FLOAT_EQ(after[i].second, before[i].second - 3.0f);
  }
  // Each square is centred on its particle.
  const Particle& p = s->GetParticles()[0];
  EXPECT_FLOAT_EQ(p.rect.GetCenter().x, p.position.x);
  EXPECT_FLOAT_EQ(p.rect.GetCenter().y, p.position.y);
  EXPECT_FLOAT_EQ(p.rect.GetWidth(), d.beginSize);
  s->SetParent(nullptr);
  carrier.SetPosition(vector2(0.0f, 0.0f));
  s->Update(0.01f);
  EXPECT_EQ(PlacesOf(*s), after);
}

// --- the seed ---------------------------------------------------------------------

TEST_F(ParticleSim, ParticlesLandWhereTheSeedPutsThem) {
  // Two mask points, 4 x 2 texels: (-0.25, 0) and (0.25, 0.125) of the zone.
  ParticleDef d = StillDef(16, 0.0f);
  d.zoneMask.reset(new ZonePoint[2]{{-4096, 0}, {4096, 2048}});
  d.pointCount = 2;
  d.maskWidth = 4;
  d.maskHeight = 2;
  d.zoneSize = vector2(100.0f, 40.0f);
  Manager()->GetRandom().Seed(77);
  auto s = Make(d);

  // The draws of each particle, in their order: the point, two jitters,
  // the life and the phase (no velocity type draws nothing).
  math::random r;
  r.Seed(77);
  Places want;
  for (int i = 0; i < 16; ++i) {
    const ZonePoint point = d.zoneMask[r.Next() % 2];
    const float x = point.x / 16384.0f * 100.0f + r.NextSigned() * 100.0f / 4.0f + 100.0f;
    const float y = point.y / 16384.0f * 40.0f + r.NextSigned() * 40.0f / 2.0f + 50.0f;
    r.NextSigned();
    r.NextFloat();
    want.emplace_back(x, y);
  }
  std::sort(want.begin(), want.end());
  const Places got = PlacesOf(*s);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-4f) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-4f) << i;
  }
}

TEST_F(ParticleSim, EachParticleTakesItsSpeedAngleLifeAndPhaseFromTheSeedInThatOrder) {
  // A burst read before its first step, so the records are in the order
  // they were born. Speed, angle, life and phase each span a range, so two
  // draws taken the other way round give other numbers.
  const float quarter = 1.5707964f;
  const struct {
    const char* what;
    std::uint32_t type;
    bool radial;
    float turn;
  } cases[] = {{"normal", ParticleDef::VELOCITY_NORMAL, false, 0.0f},
               {"tangent", ParticleDef::VELOCITY_TANGENT, true, quarter},
               {"center", ParticleDef::VELOCITY_CENTER, true, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleDef d = StillDef(12, 0.0f);
    d.typeFlags = c.type;
    // One mask point right of the emitter, so that the radial start
    // velocities point right before they turn.
    d.zoneMask.reset(new ZonePoint[1]{{8192, 0}});
    d.zoneSize = vector2(40.0f, 2.0f);
    d.velocity = vector2(6.0f, 8.0f);
    d.velocityDelta = 0.5f;
    d.minAngle = 0.2f;
    d.maxAngle = 0.6f;
    d.lifeValue = 3.0f;
    d.lifeDelta = 2.0f;
    Manager()->GetRandom().Seed(2024);
    auto s = Make(d);
    ASSERT_EQ(s->GetCount(), 12u);

    math::random r;
    r.Seed(2024);
    for (std::uint32_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      r.Next();
      const float jx = r.NextSigned(), jy = r.NextSigned();
      const float spread = r.NextSigned(), along = r.NextFloat();
      const float life = r.NextSigned(), phase = r.NextFloat();
      const Particle& p = s->GetParticles()[i];
      EXPECT_NEAR(p.position.x, 100.0f + 20.0f + jx * 40.0f, 1e-4f);
      EXPECT_NEAR(p.position.y, 50.0f + jy * 2.0f, 1e-4f);
      // The speed of (6, 8) is 10; a radial start leaves along the line
      // from the emitter, a normal one along (6, 8) itself.
      EXPECT_NEAR(p.velocity.Length(), 10.0f * (1.0f + 0.5f * spread), 1e-3f);
      const vector2 from = p.position - vector2(100.0f, 50.0f);
      const float base = c.radial ? std::atan2(from.y, from.x) : std::atan2(8.0f, 6.0f);
      EXPECT_NEAR(std::atan2(p.velocity.y, p.velocity.x), base + 0.2f + 0.4f * along + c.turn,
                  1e-4f);
      EXPECT_NEAR(p.lifetime, 3.0f + 2.0f * life, 1e-5f);
      EXPECT_EQ(p.life, p.lifetime);
      EXPECT_NEAR(p.phase, phase * p.lifetime, 1e-5f);
    }
  }
}

TEST_F(ParticleSim, AMovingOwnerLeavesItsNewParticlesAlongItsPathTheLastAtTheOldPlace) {
  // A zone of no size: every particle is born on the line the owner drew.
  ParticleDef d = StillDef(20, 100.0f);
  d.zoneSize = vector2(0.0f, 0.0f);
  auto s = Make(d);
  owner.SetPosition(vector2(200.0f, 10.0f));
  s->Update(0.04f);  // four particles
  EXPECT_EQ(PlacesOf(*s), (Places{{100.0f, 50.0f}, {125.0f, 40.0f}, {150.0f, 30.0f},
                                  {175.0f, 20.0f}}));
  EXPECT_EQ(s->GetEmitterPosition(), vector2(200.0f, 10.0f));
  // Standing still, the next ones are born where it stands.
  s->Update(0.02f);
  const Places now = PlacesOf(*s);
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ(std::count(now.begin(), now.end(), std::make_pair(200.0f, 10.0f)), 2);
}

TEST_F(ParticleSim, ARunRepeatsFromItsSeed) {
  auto run = [this](std::uint32_t seed) {
    ParticleDef d;
    d.SetDefaults();
    d.limit = 300;
    d.intensity = 200.0f;
    d.typeFlags = ParticleDef::VELOCITY_TANGENT | ParticleDef::INFLUENCE_LINEAR;
    d.attractor = vector2(150.0f, 80.0f);
    d.influence = 20.0f;
    d.spring = 0.5f;
    d.timeScale = 0.3f;
    d.timeFrequency = 4.0f;
    Manager()->GetRandom().Seed(seed);
    owner.SetPosition(vector2(100.0f, 50.0f));
    auto s = Make(d);
    for (int frame = 0; frame < 60; ++frame) {
      owner.SetPosition(vector2(100.0f + frame, 50.0f));
      s->Update(1.0f / 60.0f);
    }
    return PlacesOf(*s);
  };
  const Places first = run(4357), again = run(4357), other = run(1);
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

// --- emission zones ---------------------------------------------------------------

class ZoneMask : public ParticleSim {
 protected:
  std::string WritePicture(const char* name, int w, int h, const texturetest::Pixels& p) {
    const texturetest::Bytes tga = texturetest::Tga(w, h, p);
    return Write(name, std::string(tga.begin(), tga.end()));
  }
};

TEST_F(ZoneMask, EachLitTexelOfTheMaskIsAPointAtItsCentre) {
  gfx->realCache = true;
  const struct {
    const char* what;
    int w, h;
    std::vector<std::pair<int, std::uint32_t>> lit;  // texel index, colour
    std::vector<std::pair<int, int>> points;
    std::uint32_t width, height;
  } cases[] = {
      {"one lit texel of 4 x 2", 4, 2, {{7, 0xFFFFFFFFu}}, {{6144, 4096}}, 4, 2},
      {"blue without alpha is lit, alpha alone is not",
       4,
       2,
       {{0, 0x00000001u}, {5, 0xFF000000u}},
       {{-6144, -4096}},
       4,
       2},
      {"rows from the top",
       2,
       3,
       {{1, 0xFF00FF00u}, {4, 0xFFFF0000u}},
       {{4096, -5461}, {-4096, 5461}},
       2,
       3},
      // Its texture is 4 x 4: rows are a pitch apart, not a picture's width.
      {"a picture narrower and shorter than its texture",
       3,
       3,
       {{5, 0xFFFFFFFFu}, {6, 0xFFFFFFFFu}},
       {{5461, 0}, {-5461, 5461}},
       3,
       3},
      {"nothing lit", 4, 2, {{3, 0xFF000000u}}, {{0, 0}}, 1, 1},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    texturetest::Pixels pixels(static_cast<std::size_t>(c.w * c.h), 0xFF000000u);
    for (const auto& l : c.lit) pixels[static_cast<std::size_t>(l.first)] = l.second;
    const std::string name = "mask" + std::to_string(file++) + ".tga";
    const std::string path = WritePicture(name.c_str(), c.w, c.h, pixels);
    ParticleDef d;
    d.SetDefaults();
    d.BuildZoneMask(path.c_str());
    ASSERT_EQ(d.pointCount, c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(d.zoneMask[i].x, c.points[i].first) << i;
      EXPECT_EQ(d.zoneMask[i].y, c.points[i].second) << i;
    }
    EXPECT_EQ(d.maskWidth, c.width);
    EXPECT_EQ(d.maskHeight, c.height);
  }
  // A picture that is not there: the single point, and the renderer's line.
  ParticleDef d;
  d.SetDefaults();
  d.BuildZoneMask((dir + "/none.tga").c_str());
  EXPECT_EQ(d.pointCount, 1u);
  EXPECT_EQ(d.zoneMask[0].x, 0);
  EXPECT_EQ(d.zoneMask[0].y, 0);
  EXPECT_TRUE(Logged("Texture not found:" + dir + "/none.tga"));
}

TEST_F(ZoneMask, APictureLargerThanItsTextureIsReadOnlyAsFarAsTheTextureGoes) {
  // The renderer knows a small texture by the name of a large picture (as
  // it may for a tiled one): the file says 64 x 64, the texture holds 4 x 4.
  const std::string path =
      WritePicture("big.tga", 64, 64, texturetest::Pixels(64 * 64, 0xFFFFFFFFu));
  const std::uint32_t small = MakeTexture(path.c_str(), 4, 4, [](int x, int y) {
    return x == 3 && y == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  });
  const math::vector2 size = gfx->GetTextureSize(small);
  ASSERT_LT(size.x, 64.0f);
  ParticleDef d;
  d.SetDefaults();
  d.BuildZoneMask(path.c_str());
  ASSERT_EQ(d.pointCount, 1u);
  EXPECT_EQ(d.maskWidth, 64u);
  EXPECT_EQ(d.zoneMask[0].x, static_cast<std::int16_t>((3.5f - 32.0f) / 64.0f * 16384.0f));
  EXPECT_EQ(d.zoneMask[0].y, static_cast<std::int16_t>((0.5f - 32.0f) / 64.0f * 16384.0f));
  EXPECT_EQ(gfx->Refs(small), 1);  // the lock's reference went back
}

}  // namespace
