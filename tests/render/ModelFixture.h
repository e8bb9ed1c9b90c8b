// Helpers of the model and sprite tests: a renderer on the recording device
// (or on GL) with a window of its own and a log to read back, textures made
// in code and found by name, tiles cut by the rule of the texture cache,
// reference counts, and model files written by the tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Log.h"
#include "framework/MathFunctions.h"
#include "framework/Rect.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "platform/Platform.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/image/ImageLoaders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWindow.h"

namespace modeltest {

// One tile the renderer was asked for.
struct TileCall {
  std::string name;
  int x, y;
  math::rect before;  // what the caller put in the bounds
};

// The renderer with its model table in reach, and textures found by the
// names the tests give them (so sprites load them as they would load files).
class TestGfx : public Gfx_DX8 {
 public:
  using Gfx::modelNames_;
  using Gfx::models_;
  using Gfx::pendingReferences_;

  void RegisterTextureByName(std::uint32_t texture, const char* name) override {
    if (realCache) return Gfx_DX8::RegisterTextureByName(texture, name);
    if (texture != kNoTexture && name) named[name] = texture;
  }
  std::uint32_t FindTexture(const char* name) override {
    if (realCache) return Gfx_DX8::FindTexture(name);
    if (!name) return kNoTexture;
    auto it = named.find(name);
    if (it == named.end()) return kNoTexture;
    IDirect3DTexture8* t = GetTextureObject(it->second);
    if (!t) {
      named.erase(it);
      return kNoTexture;
    }
    t->AddRef();
    ++finds;
    return it->second;
  }
  void ReleaseTexture(std::uint32_t texture) override {
    if (GetTextureObject(texture)) ++releases;
    Gfx_DX8::ReleaseTexture(texture);
  }
  // Tiles are 1024 pixels, one every 1023, inside the picture whose size the
  // bounds bring; each tile is a texture of its own size rounded up.
  std::uint32_t LoadTextureTile(const char* name, int x, int y, math::rect& bounds) override {
    if (realCache) return Gfx_DX8::LoadTextureTile(name, x, y, bounds);
    tiles.push_back(TileCall{name ? name : "", x, y, bounds});
    const int x0 = 1023 * x, y0 = 1023 * y;
    const int x1 = std::min(x0 + 1024, math::TruncToInt(bounds.max.x));
    const int y1 = std::min(y0 + 1024, math::TruncToInt(bounds.max.y));
    bounds.Set(x0, y0, x1, y1);
    if (smallTiles) return CreateTexture(32, 32, 0);
    const std::uint32_t t = CreateTexture(static_cast<int>(NextPowerOfTwo(x1 - x0)),
                                          static_cast<int>(NextPowerOfTwo(y1 - y0)), 0);
    auto picture = pictures.find(name ? name : "");
    int pitch = 0;
    std::uint32_t* bits = picture != pictures.end() ? LockTexture(t, pitch) : nullptr;
    if (bits) {
      // The texture beyond the tile repeats the tile's last row and column,
      // so that filtering at the edge finds the same colour there.
      const math::vector2 size = GetTextureSize(t);
      for (int y = 0; y < static_cast<int>(size.y); ++y)
        for (int x = 0; x < static_cast<int>(size.x); ++x)
          bits[y * (pitch / 4) + x] =
              picture->second(std::min(x0 + x, x1 - 1), std::min(y0 + y, y1 - 1));
      UnlockTexture(t);
    }
    return t;
  }

  // Every quad queued, faded ones marked, as the sprite handed it over.
  QuadVertex* AddQuad(const Quad& quad) override {
    if (!inFaded) {
      queued.push_back(quad);
      faded.push_back(false);
    }
    return Gfx_DX8::AddQuad(quad);
  }
  QuadVertex* AddQuadFaded(const Quad& quad) override {
    queued.push_back(quad);
    faded.push_back(true);
    inFaded = true;  // the faded call queues through AddQuad
    QuadVertex* v = Gfx_DX8::AddQuadFaded(quad);
    inFaded = false;
    return v;
  }

  // While set, textures come from image files through the renderer's own
  // cache, as in the program.
  bool realCache = false;

  // References held on a texture, 0 once it is gone.
  int Refs(std::uint32_t texture) {
    IDirect3DTexture8* t = GetTextureObject(texture);
    if (!t) return 0;
    const ULONG n = t->AddRef();
    t->Release();
    return static_cast<int>(n) - 1;
  }

  std::map<std::string, std::uint32_t> named;
  std::vector<TileCall> tiles;
  std::vector<Quad> queued;
  std::vector<bool> faded;
  bool inFaded = false;
  // Tiles as small textures, for pictures too large to hold.
  bool smallTiles = false;
  // The pixels of pictures that tiles are cut from, by name.
  std::map<std::string, std::function<std::uint32_t(int, int)>> pictures;
  int finds = 0;
  int releases = 0;
};

class ModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testenv::MakeTempDir("models");
    logPath = dir + "/log.txt";
    testenv::WriteFile(logPath, "");
    SetLogPath(logPath.c_str());
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window, "KesModelTest");
    SetLogPath("");
  }

  // A renderer started in a window of that size, on the recording device
  // or on GL.
  void Open(int w = 256, int h = 256, bool recording = true) {
    if (recording) rec = d3dtest::InstallRecorder();
    window = testenv::OpenWindow("KesModelTest", w, h);
    ASSERT_NE(window, nullptr);
    windowedRect = RECT{0, 0, w, h};
    fullRect = RECT{0, 0, w, h};
    gfx = new TestGfx();
    Singleton<Gfx>::Replace(gfx);
    gfx->SetWindow(window, &windowedRect, &fullRect, WS_POPUP, WS_POPUP);
    ASSERT_TRUE(gfx->Init(w, h, true, 32, false, true));
  }

  // A texture of that size filled by fill(x, y), found under the name. The
  // test keeps the reference it was made with.
  template <class F>
  std::uint32_t MakeTexture(const char* name, int w, int h, F fill) {
    const std::uint32_t t = gfx->CreateTexture(w, h, 0);
    EXPECT_NE(t, kNoTexture);
    int pitch = 0;
    std::uint32_t* bits = gfx->LockTexture(t, pitch);
    EXPECT_NE(bits, nullptr);
    if (bits) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[y * (pitch / 4) + x] = fill(x, y);
      gfx->UnlockTexture(t);
    }
    gfx->RegisterTextureByName(t, name);
    return t;
  }
  std::uint32_t MakeTexture(const char* name, int w = 64, int h = 64) {
    return MakeTexture(name, w, h, [](int, int) { return 0xFFFFFFFFu; });
  }

  std::string Write(const std::string& name, const std::string& xml) {
    const std::string path = dir + "/" + name;
    testenv::WriteFile(path, xml);
    return path;
  }
  // Walks the text as a data file through the registered loaders.
  bool LoadXml(const std::string& xml, const std::string& name = "models.xml") {
    const std::string path = Write(name, xml);
    XMLDocumentLoad document(nullptr);
    return document.Load(path.c_str());
  }

  std::string Log() const { return testenv::ReadFile(logPath); }
  bool Logged(const std::string& line) const {
    return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos;
  }

  std::string dir, logPath;
  std::shared_ptr<d3dtest::Recorder> rec;
  HWND window = nullptr;
  RECT windowedRect{}, fullRect{};
  TestGfx* gfx = nullptr;
};

}  // namespace modeltest
