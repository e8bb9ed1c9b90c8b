// TGA decoding: the header fields the loader uses and the six pixel decoders
// behind LoadTGA (declared in render/image/ImageLoaders.h).
#pragma once

#include <cstddef>
#include <cstdint>

// A TGA file read whole, with where its colour map and its pixel data start.
struct TgaFile {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t colourMap = 0;  // 256 entries of 3 bytes (8-bit files only)
  std::size_t pixelData = 0;
  std::uint8_t descriptor = 0;  // bit 5: rows stored from the top
};

// From this many bytes on (from the position to the end), LoadTGA decodes a
// file from its bytes seen in place (FileView) when they can be: rows stored
// from the bottom are then written each once to their own row, where a read
// and a turn in place pass over the picture twice, and run-length data need
// no block of their own. Below it a read costs less than a mapping's few
// system calls, and the picture turns within the cache.
constexpr std::size_t kTgaInPlaceFrom = std::size_t{1} << 20;

// Each writes width x height decoded pixels (B, G, R, A) to out and returns
// false when the file ends before the last pixel.
bool DecodeTgaRaw8(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
bool DecodeTgaRaw24(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
bool DecodeTgaRaw32(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
bool DecodeTgaRle8(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
bool DecodeTgaRle24(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
bool DecodeTgaRle32(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out);
