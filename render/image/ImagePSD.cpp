// PSD loader: the PSD reader in the loaders' calling form.
#include "render/image/ImageLoaders.h"
#include "render/image/PsdImage.h"

std::uint8_t* LoadPSD(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* /*mask*/, std::int32_t /*channel*/) {
  if (!file || !width || !height) return nullptr;
  PsdImage psd;
  if (psd.Load(file) != PsdImage::kOk || !psd.GetPixels()) return nullptr;
  *width = psd.GetWidth();
  *height = psd.GetHeight();
  if (bits) *bits = psd.GetBitsPerPixel();
  // 0xAARRGGBB values are the bytes B, G, R, A in memory.
  return reinterpret_cast<std::uint8_t*>(psd.DetachPixels());
}
