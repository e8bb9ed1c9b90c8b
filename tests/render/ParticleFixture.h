// Helpers of the particle and morph controller tests: the model fixture's
// renderer with an application (data files are loaded through it and update
// objects join its list), a mouse the test holds, signal 17 written down,
// definitions made in code whose particles stay where they are born, and
// morph sprites made in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Functors.h"
#include "framework/Signal.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "render/particles/ParticleDef.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleManager.h"
#include "render/particles/ParticleSprite.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteMorph.h"
#include "tests/render/ModelFixture.h"
#include "tests/support/HeldMouse.h"

namespace particletest {

using testenv::HeldMouse;

// An application whose frames last as long as the test says.
struct FixedFrameApp : Application {
  FixedFrameApp() : Application(nullptr) {}
  float GetFrameTime() override { return frameTime; }
  float frameTime = 0.02f;
};

// Particles that live exactly `life` seconds where they are born, in their
// begin colour and size: no velocity type, no gravity, no friction, no
// spread, and the begin stage lasting the whole life.
inline ParticleDef StillDef(std::uint32_t limit, float intensity, float life = 10.0f) {
  ParticleDef d;
  d.SetDefaults();
  d.limit = limit;
  d.intensity = intensity;
  d.gravity = math::vector2(0.0f, 0.0f);
  d.friction = 0.0f;
  d.lifeValue = life;
  d.lifeDelta = 0.0f;
  d.beginTime = 1.0f;
  return d;
}

class ParticleFixture : public modeltest::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    mouse = new HeldMouse();
    Singleton<Mouse>::Replace(mouse);
    // The morph classes, as the application's start-up registers them.
    Functors::Instance()->Initialize();
    finished_.Connect(GetSignal(SIGNAL_PARTICLES_FINISHED), [this](SignalValue v) {
      finished.push_back(FromSignalValue<ParticleEmitter*>(v));
    });
  }
  void TearDown() override {
    finished_.Disconnect();
    ModelFixture::TearDown();
  }

  static ParticleManager* Manager() { return ParticleManager::Instance(); }
  // Registers the definition under the name.
  static void Define(const char* name, ParticleDef d) {
    Manager()->AddDefinition(name, std::move(d));
  }
  // Reads the text as a particle file, as the application reads data files.
  bool LoadParticles(const std::string& xml, const std::string& name = "particles.xml") {
    const std::string path = Write(name, xml);
    return app.LoadDataFile(path.c_str(), nullptr);
  }
  // A morph sprite of cells x by y over a w x h image at (dx, dy) of the
  // texture "cloth.png", on a new model at (x0, y0) under the root, with the
  // controller of the class (none for null).
  SpriteMorph* MakeMorph(const char* className, int cellsX, int cellsY, int w, int h, int dx = 0,
                         int dy = 0, float x0 = 0.0f, float y0 = 0.0f) {
    Model* m = Model::Create(nullptr);
    m->SetFadeable(false);
    m->SetPosition(math::vector2(x0, y0));
    auto* morph = static_cast<SpriteMorph*>(m->AddSprite(&CreateSpriteMorph));
    MorphRecord r;
    r.image.w = w;
    r.image.h = h;
    r.image.dx = dx;
    r.image.dy = dy;
    r.image.texture = CopyRecordString("cloth.png");
    r.cellsX = cellsX;
    r.cellsY = cellsY;
    r.className = CopyRecordString(className);
    morph->Setup(r);
    ReleaseMorphRecord(r);
    return morph;
  }
  // The root's children, newest first.
  int RootChildren() const {
    int n = 0;
    for (TransformNode* c = gfx->GetRoot()->GetFirstChild(); c; c = c->GetNextSibling()) ++n;
    return n;
  }

  FixedFrameApp app;
  HeldMouse* mouse = nullptr;
  // The emitters signal 17 carried, in order.
  std::vector<ParticleEmitter*> finished;

 private:
  SignalConnection finished_;
};

}  // namespace particletest
