// Helpers of the text tests: a renderer (recording device or GL, headless)
// whose texture look-up by name finds textures the test made, an
// application to load data files with, fonts built in code, and a model to
// hold the text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/Singleton.h"
#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "platform/Platform.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/text/SpriteText.h"
#include "render/text/gfxFont.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWindow.h"

namespace texttest {

// Textures registered by name stand for image files: LoadTexture finds
// them through the cache look-up, with a reference for the caller.
class TextGfx : public Gfx_DX8 {
 public:
  using Gfx::fonts_;
  using Gfx::replacedFonts_;

  std::uint32_t FindTexture(const char* name) override {
    auto it = named.find(name ? name : "");
    if (it == named.end()) return Gfx_DX8::FindTexture(name);
    if (IDirect3DTexture8* t = GetTextureObject(it->second)) t->AddRef();
    return it->second;
  }
  std::map<std::string, std::uint32_t> named;
};

class DataApp : public Application {
 public:
  DataApp() : Application(nullptr) {}
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = testenv::MakeTempDir("textlog") + "/log.txt";
    SetLogPath(logPath.c_str());
    app = std::make_unique<DataApp>();
    // Data files by plain names, in a folder of the test's own.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    ASSERT_EQ(chdir(testenv::MakeTempDir("textdata").c_str()), 0);
  }
  void TearDown() override {
    host = nullptr;
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window, "KesTextTest");
    app.reset();
    SetLogPath("");
    if (!oldDir.empty()) {
      EXPECT_EQ(chdir(oldDir.c_str()), 0);
    }
  }

  // A renderer on the recording device (or on GL), 256 x 192 in a window.
  void Start(bool recording = true, int w = 256, int h = 192) {
    if (recording) rec = d3dtest::InstallRecorder();
    window = testenv::OpenWindow("KesTextTest", w, h);
    ASSERT_NE(window, nullptr);
    windowedRect = RECT{0, 0, w, h};
    fullRect = RECT{0, 0, w, h};
    gfx = new TextGfx();
    Singleton<Gfx>::Replace(gfx);
    gfx->SetWindow(window, &windowedRect, &fullRect, WS_CAPTION, WS_POPUP);
    ASSERT_TRUE(gfx->Init(w, h, true, 32, false, true));
    if (rec) rec->ClearCalls();
  }

  // A w x h texture filled with one colour, found under name.
  std::uint32_t MakeTexture(const std::string& name, int w, int h, std::uint32_t argb) {
    const std::uint32_t t = gfx->CreateTexture(w, h, 0);
    int pitch = 0;
    if (std::uint32_t* px = gfx->LockTexture(t, pitch)) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * (pitch / 4) + x] = argb;
      gfx->UnlockTexture(t);
    }
    gfx->named[name] = t;
    return t;
  }

  // A font in the table without a file: letters for the codes given, each
  // w wide and h high with a before and c after it, on the font's texture.
  gfxFont* AddPlainFont(const char* name, const std::u16string& codes, int w = 8, int a = 1,
                        int c = 1, int h = 12, int dy = 0) {
    const int id = gfx->AddFont(name, nullptr);
    gfxFont* f = gfx->GetFont(id);
    for (char16_t code : codes) {
      Letter l;
      l.w = w;
      l.h = h;
      l.a = a;
      l.c = c;
      f->letters[static_cast<std::uint16_t>(code)] = l;
    }
    f->lineHeight = h;
    f->dy = dy;
    return f;
  }
  static std::u16string Printable() {
    std::u16string s;
    for (char16_t c = 32; c < 127; ++c) s += c;
    return s;
  }

  // A model with the box (0, 0)-(w, h) under the root, not fading, so that
  // its text's colours reach the screen as they are.
  Model* AddHost(float w = 100.0f, float h = 50.0f) {
    host = Model::Create(gfx->GetRoot());
    host->SetFadeable(false);
    host->SetLocalBounds(math::vector2(0.0f, 0.0f), math::vector2(w, h));
    return host;
  }

  void WriteData(const std::string& name, const std::string& text) {
    ASSERT_TRUE(testenv::WriteFile(name, text));
  }
  // A string-table file: UTF-16LE behind its byte-order mark.
  static std::string Utf16File(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t u : text) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    return out;
  }
  std::string Log() const { return testenv::ReadFile(logPath); }
  bool Logged(const std::string& line) const {
    return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos;
  }

  std::string logPath;
  std::string oldDir;
  std::unique_ptr<DataApp> app;
  std::shared_ptr<d3dtest::Recorder> rec;
  HWND window = nullptr;
  RECT windowedRect{}, fullRect{};
  TextGfx* gfx = nullptr;
  Model* host = nullptr;
};

}  // namespace texttest
