// Fuzzes LoadPNG through the file layer, in normal and mask mode.
#include "tests/fuzz/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzimage::Run("png", LoadPNG, 3, data, size);
}
