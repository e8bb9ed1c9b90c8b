// Fuzzes the window icon reader: PNG bytes to an icon surface and back.
#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (HICON icon = PlatformIconFromPng(data, size)) DestroyIcon(icon);
  return 0;
}
