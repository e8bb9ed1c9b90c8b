// Fuzzes LoadPSD through the file layer, in normal and mask mode.
#include "tests/fuzz/FuzzImage.h"

namespace {

// Headers of more pixels than this are passed over: a cut-off run-length
// picture is decoded at the size its header gives, and one of the largest
// size the reader allows takes seconds, which only slows the search.
constexpr std::uint64_t kMaxPixels = 1u << 20;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Rows at 14 and columns at 18 of the 26-byte header.
  if (size >= 26 &&
      static_cast<std::uint64_t>(BigEndian32(data + 14)) * BigEndian32(data + 18) > kMaxPixels)
    return 0;
  return fuzzimage::Run("psd", LoadPSD, 0, data, size);
}
