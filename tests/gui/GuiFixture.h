// Helpers of the GUI tests: a renderer on the recording device, a mouse the
// test moves by hand, the timer on a hand-stepped clock, an application
// object that counts its saves, panel files written by the tests, box
// models to hit, and a recorder of the GUI's signals.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Functors.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "render/motion/AnimationManager.h"
#include "render/scene/ModelDefinition.h"
#include "tests/render/GfxFixture.h"
#include "tests/render/TrackProbe.h"
#include "tests/support/HeldMouse.h"
#include "tests/support/TestEnv.h"

namespace guitest {

// Off the screen until a test moves it.
struct HandMouse : testenv::HeldMouse {
  HandMouse() { position = math::vector2(-1000.0f, -1000.0f); }
};

class TestApp : public Application {
 public:
  TestApp() : Application(nullptr) {}
  int saves = 0;
  void SaveState() override { ++saves; }
};

// Signals as lines "<number> <node name>" (or the value for 12 and 13).
class SignalLog {
 public:
  explicit SignalLog(std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) {
      auto c = std::make_unique<SignalConnection>();
      c->Connect(GetSignal(id), [this, id](SignalValue v) {
        std::string what = std::to_string(id) + " ";
        if (id == 12 || id == 13)
          what += v ? "on" : "off";
        else
          what += v ? reinterpret_cast<TransformNode*>(v)->GetName() : "(null)";
        lines.push_back(what);
      });
      connections_.push_back(std::move(c));
    }
  }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;

 private:
  std::vector<std::unique_ptr<SignalConnection>> connections_;
};

class GuiTest : public gfxtest::GfxFixture {
 protected:
  void SetUp() override {
    gfxtest::GfxFixture::SetUp();
    dir = testenv::MakeTempDir("gui");
    StartRecording(800, 600);
    mouse = new HandMouse();
    Singleton<Mouse>::Replace(mouse);
    clock.Settle();
    app->SetActive(true);
    // The global pause, the panels' music stack and the captured control
    // belong to the process, not to a singleton the teardown takes: each
    // case starts from them as the program does.
    while (GetGlobalPauseCounter() > 1) SetGlobalPause(false);
    if (GetGlobalPauseCounter() < 1) SetGlobalPause(true);
    GetMusicStack().clear();
    SetCapturedControl(nullptr);
    Functors::Instance()->Initialize();
  }
  void TearDown() override {
    gfxtest::GfxFixture::TearDown();
    app.reset();
  }

  // One frame of what the GUI sees: the clock, the animations, the panels.
  void Frame(int ticks = motiontest::SteppedClock::kStep) {
    clock.Tick(ticks);
    AnimationManager::Instance()->Update();
    PanelManager::Instance()->Update();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A file of the test's own folder, loaded as a data file.
  bool LoadXml(const std::string& name, const std::string& xml) {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(testenv::WriteFile(path, xml));
    return app->LoadDataFile(path.c_str(), nullptr);
  }
  std::string PathOf(const std::string& name) const { return dir + "/" + name; }
  // A model that is a box of that size at its node, to point at.
  void AddBoxModel(const char* name, float w, float h) {
    ModelDefinition d;
    d.bounds = new math::rect(0.0f, 0.0f, w, h);
    gfx->AddModel(name, d);
  }
  void MoveMouse(float x, float y) { mouse->position = math::vector2(x, y); }
  PanelManager* Panels() { return PanelManager::Instance(); }

  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
  HandMouse* mouse = nullptr;
  motiontest::SteppedClock clock;
  std::string dir;
};

}  // namespace guitest
