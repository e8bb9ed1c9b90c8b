// Helpers of the renderer's tests: sprites that queue one quad of their own
// and log what happens to them, a node that collects them, and a renderer
// started on the recording device (or on GL) with a window of its own and a
// log file to read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Log.h"
#include "framework/Singleton.h"
#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "platform/Platform.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/device/Quad.h"
#include "render/scene/Sprite.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWindow.h"

namespace gfxtest {

// The renderer with its tables and frame state in reach of the tests.
class TestGfx : public Gfx_DX8 {
 public:
  using Gfx::fonts_;
  using Gfx::modelNames_;
  using Gfx::models_;
};

struct TestSprite : Sprite {
  std::string name;
  std::vector<std::string>* log = nullptr;
  int draws = 0;
  int updates = 0;
  // What Draw's call of the renderer handed back.
  QuadVertex* queued = nullptr;

  TestSprite(TransformNode* owner, const char* n, int layer) : Sprite(owner), name(n) {
    SetLayer(layer);
    quad_.blend = 0;
    quad_.texture = kNoTexture;
  }
  void Draw() override {
    ++draws;
    if (log) log->push_back("D:" + name);
    DrawQuad();
  }
  void Update() override {
    ++updates;
    if (log) log->push_back("U:" + name);
  }
  void SetTransform(const math::matrix3&) override {}

  // Corners in pixels, texture coordinates 0..1, one colour.
  TestSprite& Place(float x0, float y0, float x1, float y1, std::uint32_t argb = 0xFFFFFFFFu) {
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) quad_.v[i] = QuadVertex{xs[i], ys[i], 0.5f, argb, us[i], vs[i]};
    return *this;
  }
  TestSprite& Texture(std::uint32_t t) {
    quad_.texture = t;
    return *this;
  }
  TestSprite& Blend(std::uint32_t b) {
    quad_.blend = b;
    return *this;
  }
};

// A model that hands its sprites to the draw list each frame; not fadeable
// unless asked, so that colours reach the screen unchanged.
struct SpriteNode : Model {
  std::vector<std::unique_ptr<TestSprite>> sprites;
  std::vector<std::string>* log = nullptr;

  explicit SpriteNode(const char* name = "sprites", bool fadeable = false) : Model(name) {
    SetFadeable(fadeable);
  }
  TestSprite& Add(const char* name, int layer) {
    sprites.push_back(std::make_unique<TestSprite>(this, name, layer));
    sprites.back()->log = log;
    return *sprites.back();
  }
  bool Collect(Gfx* gfx) override {
    for (auto& s : sprites) gfx->AddToDrawList(s.get());
    return true;
  }
};

// A renderer singleton on the device chosen, with the window handed over as
// the application hands it over.
class GfxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = testenv::MakeTempDir("gfxlog") + "/log.txt";
    SetLogPath(logPath.c_str());
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window, "KesGfxTest");
    SetLogPath("");
  }

  // The window and the renderer, not yet started. With recording, the next
  // device is the recorder's (scripted through `rec` before Start).
  void Prepare(int w, int h, bool recording, bool depth = true) {
    if (recording) rec = d3dtest::InstallRecorder();
    PlatformSetDepthBufferHint(depth);
    window = testenv::OpenWindow("KesGfxTest", w, h);
    PlatformSetDepthBufferHint(true);
    ASSERT_NE(window, nullptr);
    windowedRect = RECT{40, 30, 40 + w, 30 + h};
    fullRect = RECT{0, 0, w, h};
    gfx = new TestGfx();
    Singleton<Gfx>::Replace(gfx);
    gfx->SetWindow(window, &windowedRect, &fullRect, windowedStyle, fullStyle);
  }
  bool Start(int w, int h, bool windowed = true, int bits = 32, bool vsync = false,
             bool depth = true) {
    return gfx->Init(w, h, windowed, bits, vsync, depth);
  }
  // Recording device, 1024 x 768 in a window.
  void StartRecording(int w = 1024, int h = 768) {
    Prepare(w, h, true);
    ASSERT_TRUE(Start(w, h));
    rec->ClearCalls();
  }

  std::string Log() const { return testenv::ReadFile(logPath); }
  bool Logged(const std::string& line) const {
    const std::string all = "\n" + Log();
    return all.find("\n" + line + "\n") != std::string::npos;
  }
  SpriteNode* AddNode(const char* name = "sprites", bool fadeable = false) {
    auto* n = new SpriteNode(name, fadeable);
    n->log = &events;
    n->SetParent(gfx->GetRoot());
    return n;
  }
  std::vector<const d3dtest::Call*> Draws() const {
    return rec->CallsOf(d3dtest::Op::DrawIndexedPrimitive);
  }

  static constexpr std::uint32_t windowedStyle = WS_CAPTION | WS_SYSMENU;
  static constexpr std::uint32_t fullStyle = WS_POPUP;

  std::string logPath;
  std::shared_ptr<d3dtest::Recorder> rec;
  HWND window = nullptr;
  RECT windowedRect{}, fullRect{};
  TestGfx* gfx = nullptr;
  std::vector<std::string> events;
};

// The vertices a recorded draw covered, as quad vertices.
inline std::vector<QuadVertex> DrawnVertices(const d3dtest::Call* c) {
  std::vector<QuadVertex> out;
  if (!c || !c->draw) return out;
  out.resize(c->draw->vertices.size() / sizeof(QuadVertex));
  std::memcpy(out.data(), c->draw->vertices.data(), out.size() * sizeof(QuadVertex));
  return out;
}

}  // namespace gfxtest
