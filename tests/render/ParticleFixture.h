// Helpers of the particle and morph controller tests: the model fixture's
// renderer with an application (data files are loaded through it and update
// objects join its list), a mouse the test holds, signal 17 written down,
// and definitions made in code whose particles stay where they are born.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Mouse.h"
#include "framework/Signal.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "render/particles/ParticleDef.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleManager.h"
#include "render/particles/ParticleSprite.h"
#include "tests/render/ModelFixture.h"

namespace particletest {

// The left button and the position are whatever the test sets.
struct HeldMouse : Mouse {
  math::vector2 position{0.0f, 0.0f};
  bool down = false;
  void Init(HWND, int, int) override {}
  bool IsDown(int button) override { return button == 0 && down; }
  bool WasReleased(int) override { return false; }
  bool WasDoubleClicked(int) override { return false; }
  bool IsUp(int button) override { return !IsDown(button); }
  bool JustPressed(int) override { return false; }
  bool JustReleased(int) override { return false; }
  const math::vector2& GetPosition() override { return position; }
  const math::vector2& GetRawPosition() override { return position; }
  void SetPosition(const math::vector2& p) override { position = p; }
  void Update() override {}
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
  // The root's children, newest first.
  int RootChildren() const {
    int n = 0;
    for (TransformNode* c = gfx->GetRoot()->GetFirstChild(); c; c = c->GetNextSibling()) ++n;
    return n;
  }

  Application app{nullptr};
  HeldMouse* mouse = nullptr;
  // The emitters signal 17 carried, in order.
  std::vector<ParticleEmitter*> finished;

 private:
  SignalConnection finished_;
};

}  // namespace particletest
