// Helpers of the game's tests: a renderer on the recording device with the
// models the chips and level buttons name (a value model of 21 frames per
// value and drag family, a hint per value and orient, backgrounds, tiles),
// a mouse the test moves frame by frame, level files written by the tests
// and loaded into a gameplay pane of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/SignalManager.h"
#include "framework/XMLDocumentLoad.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "game/kesLevelHolder.h"
#include "gui/PaneObject.h"
#include "render/scene/Model.h"
#include "render/scene/SpriteAnim.h"
#include "tests/game/FrameMouse.h"
#include "tests/render/ModelFixture.h"

namespace gametest {

// Values that have models: 0 to 9 and the special chip's 100.
inline std::vector<int> ModelValues() {
  std::vector<int> v;
  for (int i = 0; i < 10; ++i) v.push_back(i);
  v.push_back(100);
  return v;
}

inline std::string ChipModels(const std::vector<int>& skip = {}) {
  std::string xml = "<Models>";
  for (int v : ModelValues()) {
    bool skipped = false;
    for (int s : skip) skipped = skipped || s == v;
    if (skipped) continue;
    for (const char* family : {"hor", "vert"}) {
      xml += "<Model id=\"" + std::to_string(v) + "_" + family + "\"><Animation fps=\"0\">";
      for (int f = 0; f < 21; ++f) xml += "<Sprite texture=\"chip.png\" w=\"8\" h=\"8\"/>";
      xml += "</Animation></Model>";
    }
    for (int o = 0; o < 4; ++o)
      xml += "<Model id=\"" + std::to_string(v) + "_h" + std::to_string(o) +
             "\"><Sprite texture=\"chip.png\" w=\"4\" h=\"4\"/></Model>";
  }
  for (int i = 0; i < 4; ++i)
    for (const char* name : {"back_chip", "passive"})
      xml += "<Model id=\"" + std::string(name) + std::to_string(i) +
             "\"><Sprite texture=\"chip.png\" w=\"8\" h=\"8\"/></Model>";
  for (const char* name : {"b_act", "b_cur", "b_done", "b_curdone"})
    xml += std::string("<Model id=\"") + name +
           "\"><Rect xmin=\"0\" ymin=\"0\" xmax=\"20\" ymax=\"20\"/></Model>";
  return xml + "</Models>";
}

class GameFixture : public modeltest::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    Open(1024, 768);
    MakeTexture("chip.png", 8, 8);
    ASSERT_TRUE(LoadXml(ChipModels()));
    mouse = new FrameMouse();
    Singleton<Mouse>::Replace(mouse);
    SignalManager::Instance()->AddSignals(2);
    // Play runs only while the global pause is off.
    if (IsGlobalPaused()) SetGlobalPause(false);
  }
  void TearDown() override {
    if (!IsGlobalPaused()) SetGlobalPause(true);
    ModelFixture::TearDown();
  }

  // The level a file of that text builds in a gameplay pane of its own;
  // null when none is built.
  kesLevel* LoadLevel(const std::string& xml, const std::string& name = "level.xml") {
    const std::string path = Write(name, xml);
    pane = CreatePane(nullptr);
    holder = new kesLevelHolder(pane);
    pane->SetCustomData(holder);
    XMLDocumentLoad document(nullptr);
    document.SetUserData(holder);
    EXPECT_TRUE(document.Load(path.c_str()));
    return holder->GetLevel();
  }

  // The model a node shows; "" for none.
  std::string Shown(const Model* node) const {
    return node->GetModelId() < 0
               ? ""
               : gfx->GetModelName(static_cast<std::uint32_t>(node->GetModelId()));
  }
  static int FrameOf(const kesChip* chip) {
    return chip->GetMainSprite() ? chip->GetMainSprite()->GetCurrentFrame() : -1;
  }
  static std::vector<int> Values(const kesLevel* level) {
    std::vector<int> v;
    for (int y = 0; y < level->GetHeight(); ++y)
      for (int x = 0; x < level->GetWidth(); ++x)
        v.push_back(level->ChipAt(x, y) ? level->ChipAt(x, y)->GetValue() : -1);
    return v;
  }
  // Settles until at rest (or a bound of frames is reached).
  static int SettleFully(kesChip* chip, float dt = 1.0f / 60.0f) {
    for (int i = 1; i <= 600; ++i)
      if (chip->Settle(dt)) return i;
    return -1;
  }
  // One frame of the level with the mouse as the test left it.
  bool Frame(kesLevel* level, float dt = 1.0f / 60.0f) {
    const bool result = level->Update(dt);
    mouse->Update();
    return result;
  }
  // Where the chip stands on screen.
  static math::vector2 At(kesChip* chip) { return chip->GetWorldPosition(); }

  FrameMouse* mouse = nullptr;
  PaneObject* pane = nullptr;
  kesLevelHolder* holder = nullptr;
};

}  // namespace gametest
