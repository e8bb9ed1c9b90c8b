// JPEG loader over the decoder kit: three-component pictures only (a grey
// JPEG gives no picture), read through the file layer.
#include "render/image/ImageJPEG.h"

#include <cstdlib>

#include "render/image/ImageLoaders.h"

jpeg_decoder_file_stream::~jpeg_decoder_file_stream() { Close(); }

bool jpeg_decoder_file_stream::Open(FileHandle file) {
  // Flags left from an earlier file would make Read report its end or error for the new handle.
  Close();
  file_ = file;
  return file_ == nullptr;
}

void jpeg_decoder_file_stream::Close() {
  eofFlag_ = 0;
  errorFlag_ = 0;
}

std::int32_t jpeg_decoder_file_stream::Read(std::uint8_t* buffer, std::int32_t maxBytes,
                                            bool* eof) {
  if (!file_) return -1;
  if (eofFlag_) {
    *eof = true;
    return 0;
  }
  if (errorFlag_) return -1;
  // A full read leaves *eof alone even when it took the last byte. With 4096 bytes left and
  // maxBytes 4096, this call returns 4096 and the next one returns 0 and sets *eof.
  const std::int32_t n = FileRead(buffer, 1, maxBytes, file_);
  if (n >= maxBytes) return n;
  // A short count can mean failure or end of file, and only the file layer's error state tells
  // them apart. On failure the bytes already read are not reported.
  if (FileError(file_) != 0) {
    errorFlag_ = 1;
    return -1;
  }
  eofFlag_ = 1;
  *eof = true;
  return n;
}

namespace {

// Overwrites only the fourth byte of each output pixel, so the mask keeps its colours.
void StoreAlpha(const std::uint8_t* in, std::uint8_t* out, std::size_t width, int byte) {
  for (std::size_t x = 0; x < width; ++x, in += 4, out += 4) out[3] = in[byte];
}

}  // namespace

std::uint8_t* LoadJPEG(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                       std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel) {
  if (!file || !width || !height) return nullptr;
  // Declared before the decoder, which is given its address, so that it is destroyed after it.
  jpeg_decoder_file_stream stream;
  if (stream.Open(file)) return nullptr;
  jpeg_decoder decoder(&stream);
  if (decoder.GetErrorCode() != 0) return nullptr;
  const std::uint32_t w = static_cast<std::uint32_t>(decoder.GetWidth());
  const std::uint32_t h = static_cast<std::uint32_t>(decoder.GetHeight());
  if (!image::SizeAllowed(w, h) || (mask && (w != *width || h != *height))) return nullptr;
  // Set before the component check, so the count is reported even when the picture is then refused
  // for it.
  if (bits) *bits = static_cast<std::uint32_t>(decoder.GetNumComponents());
  if (decoder.GetNumComponents() != 3) return nullptr;
  // Normal mode has the kit write B, G, R, 255 straight into the picture.
  if (decoder.Begin(!mask) != JPGD_OKAY) return nullptr;

  // The block is not cleared, since it is returned only after all h rows have been written.
  std::uint8_t* out =
      mask ? mask : static_cast<std::uint8_t*>(std::malloc(image::DecodedBytes(w, h)));
  if (!out) return nullptr;
  // Mask mode: component (2 - channel) of R, G, B.
  const int byte = 2 - (channel >= 0 && channel <= 2 ? channel : 0);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  // Counts the rows decoded so far and also gives the offset of the next one: row 2 of a
  // 100-pixel-wide picture starts at byte 800.
  std::uint32_t rows = 0;
  for (;; ++rows) {
    int status;
    if (mask) {
      const void* line = nullptr;
      std::uint32_t length = 0;
      status = decoder.Decode(&line, &length);
      if (status == JPGD_OKAY && rows < h && length >= rowBytes)
        StoreAlpha(static_cast<const std::uint8_t*>(line), out + rows * rowBytes, w, byte);
    } else {
      // The kit writes exactly the picture's rows; one more is its end.
      status =
          rows < h ? decoder.DecodeInto(out + rows * rowBytes) : decoder.Decode(nullptr, nullptr);
    }
    if (status != JPGD_OKAY) break;
  }
  // The loop ends on any status but JPGD_OKAY, whether end or error, so success needs both no
  // error code and exactly h rows. A mask belongs to the caller and is not freed here.
  if (decoder.GetErrorCode() != 0 || rows != h) {
    if (!mask) std::free(out);
    return nullptr;
  }
  if (!mask) {
    *width = w;
    *height = h;
  }
  return out;
}
