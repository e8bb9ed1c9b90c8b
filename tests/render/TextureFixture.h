// Helpers of the texture cache tests: a renderer on the recording device, a
// scratch folder with the log in it, and image files of every kind the cache
// reads, written from ARGB pixels made in the tests.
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
#include "tests/render/GifWriter.h"
#include "tests/render/PngWriter.h"
#include "tests/support/TestEnv.h"

// After the platform's headers (see the writer).
#include "tests/render/JpegWriter.h"

namespace texturetest {

using Bytes = std::vector<std::uint8_t>;
using imagetest::Gif;
using imagetest::TransparentIndex;
using Pixels = std::vector<std::uint32_t>;  // 0xAARRGGBB, rows from the top

// A picture whose every pixel differs from its neighbours.
inline Pixels Pattern(int width, int height, std::uint32_t alpha = 0xFF) {
  Pixels p(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p[static_cast<std::size_t>(y) * width + x] =
          alpha << 24 | static_cast<std::uint32_t>(x & 0xFF) << 16 |
          static_cast<std::uint32_t>(y & 0xFF) << 8 | static_cast<std::uint32_t>((x >> 8) * 16 + 1);
  return p;
}

inline void PutLE(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBE(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Raw 32-bit TGA, rows stored from the top.
inline Bytes Tga(int width, int height, const Pixels& p) {
  Bytes b(18, 0);
  b[2] = 2;
  b[12] = static_cast<std::uint8_t>(width);
  b[13] = static_cast<std::uint8_t>(width >> 8);
  b[14] = static_cast<std::uint8_t>(height);
  b[15] = static_cast<std::uint8_t>(height >> 8);
  b[16] = 32;
  b[17] = 0x28;
  for (std::uint32_t v : p) PutLE(b, v, 4);
  return b;
}

// DDS as the renderer reads it: magic, 124-byte header (height at 8, width
// at 12), then the pixels.
inline Bytes Dds(std::uint32_t width, std::uint32_t height, const Pixels& p) {
  Bytes b = {'D', 'D', 'S', ' '};
  PutLE(b, 124, 4);
  PutLE(b, 0x100F, 4);
  PutLE(b, height, 4);
  PutLE(b, width, 4);
  b.resize(128, 0);
  for (std::uint32_t v : p) PutLE(b, v, 4);
  return b;
}

// 8-bit RGBA PNG through libpng's writer.
inline Bytes Png(int width, int height, const Pixels& p) {
  imagetest::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colourType = PNG_COLOR_TYPE_RGBA;
  for (std::uint32_t v : p)
    picture.rows.insert(picture.rows.end(),
                        {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
  Bytes out = imagetest::PngFile(picture);
  if (out.empty()) ADD_FAILURE() << "libpng could not write the fixture";
  return out;
}

// RGB JPEG through libjpeg's writer at the best quality, so that flat
// areas come back within a step or two.
inline Bytes Jpeg(int width, int height, const Pixels& p) {
  Bytes rgb;
  for (std::uint32_t v : p)
    rgb.insert(rgb.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                           static_cast<std::uint8_t>(v)});
  return imagetest::JpegFile(rgb.data(), width, height, 3, JCS_RGB, 100);
}

// A PSD of three 8-bit planes, raw.
inline Bytes Psd(int width, int height, const Pixels& p) {
  Bytes b = {'8', 'B', 'P', 'S'};
  PutBE(b, 1, 2);
  b.resize(b.size() + 6, 0);
  PutBE(b, 3, 2);
  PutBE(b, static_cast<std::uint32_t>(height), 4);
  PutBE(b, static_cast<std::uint32_t>(width), 4);
  PutBE(b, 8, 2);
  PutBE(b, 3, 2);  // RGB
  PutBE(b, 0, 4);  // colour-mode data
  PutBE(b, 0, 4);  // resources
  PutBE(b, 0, 4);  // layers
  PutBE(b, 0, 2);  // raw
  for (int shift : {16, 8, 0})
    for (std::uint32_t v : p) b.push_back(static_cast<std::uint8_t>(v >> shift));
  return b;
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
