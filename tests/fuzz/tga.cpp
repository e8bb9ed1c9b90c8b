// Fuzzes LoadTGA through the file layer, in normal and mask mode: the input
// as it is, which is read, and then followed by zeros up to the size from
// which a file is seen in place, so that every header meets both ways.
#include <vector>

#include "render/image/ImageTGA.h"
#include "tests/fuzz/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzimage::Run("tga", LoadTGA, 3, data, size);
  if (size < kTgaInPlaceFrom) {
    std::vector<std::uint8_t> padded(data, data + size);
    padded.resize(kTgaInPlaceFrom);
    fuzzimage::Run("tga", LoadTGA, 3, padded.data(), padded.size());
  }
  return 0;
}
