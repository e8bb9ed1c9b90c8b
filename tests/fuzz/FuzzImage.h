// Shared body of the image decoder fuzz targets: the input becomes a file
// that is opened through the file layer, decoded in normal mode and, when
// that gave a picture, again in mask mode over a block of the same size and
// over one of another size.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/File.h"
#include "render/image/ImageLoaders.h"

namespace fuzzimage {

inline const std::string& ScratchFile(const char* name) {
  static const std::string path = [name] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kes-fuzz-" + name + "-" +
           std::to_string(getpid()) + ".bin";
  }();
  return path;
}

inline void RemoveScratchFile() { std::remove(ScratchFile("").c_str()); }

inline int Run(const char* name, ImageLoader loader, std::int32_t channel, const std::uint8_t* data,
               std::size_t size) {
  const std::string& path = ScratchFile(name);
  static const bool registered = std::atexit(RemoveScratchFile) == 0;
  (void)registered;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);

  FileHandle file = FileOpen(path.c_str(), "rb");
  if (!file) return 0;
  std::uint32_t width = 0, height = 0, bits = 0;
  std::uint8_t* pixels = loader(file, &width, &height, &bits, nullptr, channel);
  if (pixels) {
    // Touch every byte so that a block reported whole but left short shows.
    volatile std::uint8_t sum = 0;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    for (std::size_t i = 0; i < bytes; ++i) sum = static_cast<std::uint8_t>(sum + pixels[i]);
    FreeImagePixels(pixels);
    const std::uint32_t sizes[2][2] = {{width, height}, {width + 1, height}};
    for (const auto& s : sizes) {
      std::vector<std::uint8_t> mask(static_cast<std::size_t>(s[0]) * s[1] * 4, 0x7F);
      std::uint32_t w = s[0], h = s[1];
      if (FileSeek(file, 0, 0) != 0) break;
      // The PSD loader ignores the mask and returns a new block.
      std::uint8_t* result = loader(file, &w, &h, &bits, mask.data(), channel);
      if (result && result != mask.data()) FreeImagePixels(result);
    }
  }
  FileClose(file);
  return 0;
}

}  // namespace fuzzimage
