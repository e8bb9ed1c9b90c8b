// Helpers of the texture cache tests: a renderer on the recording device, a
// scratch folder with the log in it, and the image files of
// tests/render/ImageFiles.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Log.h"
#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "tests/support/TestEnv.h"

// After the platform's headers (see the writer).
#include "tests/render/ImageFiles.h"

namespace texturetest {

using Bytes = std::vector<std::uint8_t>;
using imagetest::Gif;
using imagetest::TransparentIndex;
using Pixels = std::vector<std::uint32_t>;  // 0xAARRGGBB, rows from the top

using imagefiles::Dds;
using imagefiles::Jpeg;
using imagefiles::Pattern;
using imagefiles::Psd;
using imagefiles::PutBE;
using imagefiles::PutLE;
using imagefiles::Tga;

// 8-bit RGBA PNG through libpng's writer.
inline Bytes Png(int width, int height, const Pixels& p) {
  Bytes out = imagefiles::Png(width, height, p);
  if (out.empty()) ADD_FAILURE() << "libpng could not write the fixture";
  return out;
}

// Whether two colours differ by at most slack in each channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int slack) {
  for (int s = 0; s < 32; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > slack || d < -slack) return false;
  }
  return true;
}

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("textures");
    logPath_ = dir_ + "/log.txt";
    SetLogPath(logPath_.c_str());
    recorder_ = d3dtest::InstallRecorder();
    // Calls are counted only: the texture tests lock large textures often.
    recorder_->keepCalls = false;
    gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
    gfx_->SetWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5678)), nullptr, nullptr,
                    0, 0);
    ASSERT_TRUE(gfx_->Init(800, 600, true, 32, false, false));
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    SetLogPath("");
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = Path(name);
    EXPECT_TRUE(testenv::WriteFile(path, bytes));
    return path;
  }
  std::string Log() const { return testenv::ReadFile(logPath_); }
  bool Logged(const std::string& line) const {
    return Log().find(line) != std::string::npos;
  }

  // The texture's reference count, without changing it.
  int Refs(std::uint32_t texture) const {
    IDirect3DTexture8* t = gfx_->GetTextureObject(texture);
    if (!t) return 0;
    t->AddRef();
    return static_cast<int>(t->Release());
  }
  bool Alive(std::uint32_t texture) const { return gfx_->GetTextureObject(texture) != nullptr; }

  // The texture's pixels, rows from the top, as wide as the texture.
  Pixels Read(std::uint32_t texture) const {
    const math::vector2 size = gfx_->GetTextureSize(texture);
    int pitch = 0;
    const auto* bits = reinterpret_cast<const std::uint8_t*>(gfx_->LockTexture(texture, pitch));
    if (!bits) return {};
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    Pixels out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&out[static_cast<std::size_t>(y) * w], bits + static_cast<std::size_t>(y) * pitch,
                  static_cast<std::size_t>(w) * 4);
    gfx_->UnlockTexture(texture);
    return out;
  }
  // Fills a texture with these pixels (as wide as the texture).
  void Fill(std::uint32_t texture, const Pixels& p) const {
    const math::vector2 size = gfx_->GetTextureSize(texture);
    int pitch = 0;
    auto* bits = reinterpret_cast<std::uint8_t*>(gfx_->LockTexture(texture, pitch));
    ASSERT_NE(bits, nullptr);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    for (int y = 0; y < h; ++y)
      std::memcpy(bits + static_cast<std::size_t>(y) * pitch, &p[static_cast<std::size_t>(y) * w],
                  static_cast<std::size_t>(w) * 4);
    gfx_->UnlockTexture(texture);
  }

  // Two names below the scratch folder that share a hash.
  std::pair<std::string, std::string> CollidingNames(const std::string& extension) const {
    std::unordered_map<std::uint32_t, std::string> seen;
    for (int i = 0;; ++i) {
      std::string name = Path("p" + std::to_string(i) + extension);
      const auto [it, fresh] = seen.emplace(Gfx::HashName(name.c_str()), name);
      if (!fresh) return {it->second, name};
    }
  }

  std::string dir_;
  std::string logPath_;
  std::shared_ptr<d3dtest::Recorder> recorder_;
  Gfx_DX8* gfx_ = nullptr;
};

}  // namespace texturetest
