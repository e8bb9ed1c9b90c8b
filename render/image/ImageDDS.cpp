/*
 * Loads a DDS picture in three steps, each built on the one before: take the size from the
 * fixed-length header, check it against the side limit and the bytes left, then read the pixels in
 * one go. The steps share only the file position, so the handle must stand at the magic when the
 * first one starts. Pixel bytes are kept in the file's order, with no conversion.
 */
#include "render/image/ImageDDS.h"

#include <cstdlib>
#include <cstring>

#include "render/image/ImageLoaders.h"

namespace {

// Builds the value byte by byte, lowest first, so host byte order and alignment do not matter: 00
// 02 00 00 gives 512.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Header offsets past the 4-byte magic.
constexpr std::size_t kHeightAt = 4 + 8;
constexpr std::size_t kWidthAt = 4 + 12;

}  // namespace

bool ReadDdsSize(FileHandle file, std::uint32_t* width, std::uint32_t* height) {
  if (!file) return false;
  std::uint8_t header[kDdsHeaderBytes];
  if (FileRead(header, 1, static_cast<std::int32_t>(sizeof header), file) !=
      static_cast<std::int32_t>(sizeof header))
    return false;
  *height = U32(header + kHeightAt);
  *width = U32(header + kWidthAt);
  return true;
}

bool ReadDdsHeader(FileHandle file, std::uint32_t* width, std::uint32_t* height) {
  std::uint32_t w = 0, h = 0;
  if (!ReadDdsSize(file, &w, &h)) return false;
  // Checked before any size arithmetic: at the limit a picture takes 1024 x 1024 x 4 = 4194304
  // bytes, which fits the signed 32-bit count LoadDDS passes to FileRead.
  if (w < 1 || h < 1 || w > kMaxDdsSide || h > kMaxDdsSide) return false;
  const std::int64_t left = image::BytesLeft(file);
  if (left < 0 || static_cast<std::uint64_t>(left) < image::DecodedBytes(w, h)) return false;
  *width = w;
  *height = h;
  return true;
}

std::uint8_t* LoadDDS(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t /*channel*/) {
  if (!file || !width || !height) return nullptr;
  std::uint32_t w = 0, h = 0;
  if (!ReadDdsHeader(file, &w, &h)) return nullptr;
  // In mask mode the caller's size describes the mask block, so a different size would make the
  // copy below overrun or misalign it.
  if (mask && (w != *width || h != *height)) return nullptr;
  // Read into a block of our own, so that a read that comes short leaves a
  // mask untouched; the read fills it whole, so it is not cleared first.
  std::uint8_t* pixels = static_cast<std::uint8_t*>(std::malloc(image::DecodedBytes(w, h)));
  if (!pixels) return nullptr;
  const std::size_t bytes = image::DecodedBytes(w, h);
  if (FileRead(pixels, 1, static_cast<std::int32_t>(bytes), file) !=
      static_cast<std::int32_t>(bytes)) {
    FreeImagePixels(pixels);
    return nullptr;
  }
  if (bits) *bits = 32;
  if (mask) {
    std::memcpy(mask, pixels, bytes);
    FreeImagePixels(pixels);
    return mask;
  }
  *width = w;
  *height = h;
  return pixels;
}
