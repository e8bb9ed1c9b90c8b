// Helpers shared by the image loaders: texture sizes, row flipping, the size
// limit and the allocation of decoded pictures.
#include "render/image/ImageLoaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void FreeImagePixels(void* pixels) { std::free(pixels); }

std::uint32_t NextPowerOfTwo(std::int32_t n) {
  std::uint64_t size = 32;
  while (size < static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0))) size <<= 1;
  return static_cast<std::uint32_t>(size);
}

namespace {

// Two rows that never overlap, swapped sixteen bytes at a time, which every
// optimiser turns into vector moves (a swap element by element is vectorised
// only by some): turning a picture is a pass over all of it.
void SwapRows(std::uint32_t* __restrict a, std::uint32_t* __restrict b, std::size_t width) {
  std::size_t i = 0;
  for (; i + 4 <= width; i += 4) {
    std::uint32_t t[4], u[4];
    std::memcpy(t, a + i, sizeof t);
    std::memcpy(u, b + i, sizeof u);
    std::memcpy(a + i, u, sizeof u);
    std::memcpy(b + i, t, sizeof t);
  }
  for (; i < width; ++i) {
    const std::uint32_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

}  // namespace

void FlipImageRows(std::uint32_t* pixels, std::int32_t width, std::uint32_t height) {
  if (!pixels || width <= 0) return;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t top = 0, bottom = height; top + 1 < bottom; ++top) {
    --bottom;
    SwapRows(pixels + top * w, pixels + bottom * w, w);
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
