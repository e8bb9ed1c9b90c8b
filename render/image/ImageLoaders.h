// The image loaders the texture cache picks by file extension. All share one
// calling form and produce the decoded-image layout: width x height pixels of
// four bytes B, G, R, A (a little-endian 0xAARRGGBB), rows from the top with
// no gap between rows, alpha 255 wherever the file carries no transparency.
//
// Calling form: (file, width, height, bits, mask, channel) -> pixels or null.
// - file: open for reading at its start; read, never closed. Null gives null.
// - mask null (normal mode): width and height receive the picture's size and
//   a new block is returned; free it with FreeImagePixels.
// - mask non-null (mask mode): mask is a decoded image of *width x *height
//   pixels; the loader fills it as its own header says and returns it, or
//   returns null and leaves it untouched when the file's size differs or the
//   file cannot be decoded. width and height are not written.
// - bits: what each loader reports (see its header); may be null.
// - channel: which component of the file's picture becomes the mask's alpha.
//
// Image files are outside input: a loader that cannot produce a whole picture
// returns null, and none decodes a picture wider or taller than
// kMaxImageSide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/File.h"

// Pictures larger than one texture are cut into tiles, so decoders accept
// more than a texture holds; this bounds what an untrusted header can ask for.
constexpr std::uint32_t kMaxImageSide = 8192;

using ImageLoader = std::uint8_t* (*)(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                                      std::uint32_t* bits, std::uint8_t* mask,
                                      std::int32_t channel);

// TGA: raw and run-length, 8 (colour-mapped), 24 and 32 bits a pixel; bits is
// the header's pixel depth. Mask mode decodes the whole picture into the mask.
std::uint8_t* LoadTGA(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);
// GIF87a and GIF89a, first image; bits is not written. Mask mode puts red (0),
// green (1) or blue (2) of each pixel's palette colour into the mask's alpha
// (any other channel: 0) and sets transparent pixels to 0.
std::uint8_t* LoadGIF(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);
// JPEG of three colour components, baseline or progressive; bits is the
// number of components. Mask mode puts blue (0), green (1) or red (2) into the
// mask's alpha; other channels count as 0.
std::uint8_t* LoadJPEG(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                       std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);
// PNG of every colour type and depth, grey pictures included (widened to four
// channels); bits is 32. Mask mode puts component channel of R, G, B, A into
// the mask's alpha; a channel outside 0 to 3 counts as 3.
std::uint8_t* LoadPNG(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);
// PSD through PsdImage; bits is channels x 8. Mask and channel are ignored:
// a new block is always returned.
std::uint8_t* LoadPSD(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);

// Every block a loader returns in normal mode comes from std::malloc.
void FreeImagePixels(void* pixels);

// The smallest 2^k with k >= 5 that is at least n: 32 up to 32, 64 for 33 to
// 64, and so on (the texture sizes for a decoded picture).
std::uint32_t NextPowerOfTwo(std::int32_t n);

// Swaps row i with row height - 1 - i for every i below height / 2.
void FlipImageRows(std::uint32_t* pixels, std::int32_t width, std::uint32_t height);

namespace image {

// Whether a width x height picture may be decoded at all; both sides from 1
// to kMaxImageSide.
bool SizeAllowed(std::uint64_t width, std::uint64_t height);

// Bytes of a decoded picture (width x height x 4); only for allowed sizes.
inline std::size_t DecodedBytes(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::size_t>(width) * height * 4;
}

// A new block of DecodedBytes, all zero; null when memory runs out.
std::uint8_t* AllocDecoded(std::uint32_t width, std::uint32_t height);

// The file's bytes from the current position to its end, or -1 when the
// layer cannot tell; the position is kept.
std::int64_t BytesLeft(FileHandle file);

}  // namespace image
