// Fuzzes the DDS reader through the file layer, in normal and mask mode.
#include "render/image/ImageDDS.h"
#include "tests/fuzz/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzimage::Run("dds", LoadDDS, 0, data, size);
}
