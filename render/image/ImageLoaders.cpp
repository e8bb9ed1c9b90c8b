// Helpers shared by the image loaders: texture sizes, row flipping, the size
// limit and the allocation of decoded pictures.
#include "render/image/ImageLoaders.h"

#include <algorithm>
#include <cstdlib>

void FreeImagePixels(void* pixels) { std::free(pixels); }

std::uint32_t NextPowerOfTwo(std::int32_t n) {
  std::uint64_t size = 32;
  while (size < static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0))) size <<= 1;
  return static_cast<std::uint32_t>(size);
}

void FlipImageRows(std::uint32_t* pixels, std::int32_t width, std::uint32_t height) {
  if (!pixels || width <= 0) return;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t top = 0, bottom = height; top + 1 < bottom; ++top) {
    --bottom;
    std::swap_ranges(pixels + top * w, pixels + top * w + w, pixels + bottom * w);
  }
}

namespace image {

bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide;
}

std::uint8_t* AllocDecoded(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::uint8_t*>(std::calloc(DecodedBytes(width, height), 1));
}

std::int64_t BytesLeft(FileHandle file) {
  const std::int32_t here = FileTell(file);
  if (here < 0 || FileSeek(file, 0, 2) != 0) return -1;
  const std::int32_t end = FileTell(file);
  if (FileSeek(file, here, 0) != 0 || end < here) return -1;
  return static_cast<std::int64_t>(end) - here;
}

}  // namespace image
