// Helpers for the image loader tests: files written from bytes made in the
// test, opened through the file layer and decoded in either mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/File.h"
#include "render/image/ImageLoaders.h"
#include "tests/support/TestEnv.h"

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

// 0xAARRGGBB from decoded bytes B, G, R, A.
inline std::uint32_t Argb(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Decoded {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bits = 0xDEADBEEF;    // what a loader that writes no bits leaves
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows from the top

  std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels.at(y * width + x); }
};

inline std::string WriteTemp(const Bytes& bytes, const char* extension) {
  const std::string path = testenv::MakeTempDir("image") + "/picture" + extension;
  EXPECT_TRUE(testenv::WriteFile(path, bytes));
  return path;
}

// Normal mode.
inline Decoded Decode(ImageLoader loader, const Bytes& bytes, std::int32_t channel = 3) {
  Decoded d;
  FileHandle file = FileOpen(WriteTemp(bytes, ".img").c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (!file) return d;
  std::uint8_t* pixels = loader(file, &d.width, &d.height, &d.bits, nullptr, channel);
  FileClose(file);
  if (!pixels) return d;
  d.ok = true;
  d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
  for (std::size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = Argb(pixels + 4 * i);
  FreeImagePixels(pixels);
  return d;
}

// Mask mode over `mask` (0xAARRGGBB values, width x height); true when the
// loader returned the mask.
inline bool DecodeMask(ImageLoader loader, const Bytes& bytes, std::uint32_t width,
                       std::uint32_t height, std::vector<std::uint32_t>& mask,
                       std::int32_t channel) {
  FileHandle file = FileOpen(WriteTemp(bytes, ".img").c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (!file) return false;
  std::vector<std::uint8_t> block(mask.size() * 4);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    for (int k = 0; k < 4; ++k) block[4 * i + k] = static_cast<std::uint8_t>(mask[i] >> (8 * k));
  }
  std::uint32_t w = width, h = height, bits = 0;
  std::uint8_t* result = loader(file, &w, &h, &bits, block.data(), channel);
  FileClose(file);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = Argb(block.data() + 4 * i);
  if (result) {
    EXPECT_EQ(result, block.data());
  }
  return result != nullptr;
}

inline void PutU16LE(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void AppendBE(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

}  // namespace imagetest
