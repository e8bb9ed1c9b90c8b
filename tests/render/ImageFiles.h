// Image files of every kind the texture cache reads, written from ARGB
// pixels made in code, with no test framework: for the texture tests and the
// fuzz targets that load textures.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/render/GifWriter.h"
#include "tests/render/PngWriter.h"

// After the platform's headers (see the writer).
#include "tests/render/JpegWriter.h"

namespace imagefiles {

using Bytes = std::vector<std::uint8_t>;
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

// 8-bit RGBA PNG through libpng's writer; empty when libpng cannot write it.
inline Bytes Png(int width, int height, const Pixels& p) {
  imagetest::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colourType = PNG_COLOR_TYPE_RGBA;
  for (std::uint32_t v : p)
    picture.rows.insert(picture.rows.end(),
                        {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
  return imagetest::PngFile(picture);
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

}  // namespace imagefiles
