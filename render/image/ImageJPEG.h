// JPEG decoding: the decoder kit's stream over the file layer, behind
// LoadJPEG (declared in render/image/ImageLoaders.h).
#pragma once

#include <cstdint>

#include "framework/File.h"
#include "platform/JpegDecoder.h"

class jpeg_decoder_file_stream : public jpeg_decoder_stream {
 public:
  jpeg_decoder_file_stream() = default;
  ~jpeg_decoder_file_stream() override;

  // Keeps the handle for reading; true (failure) when it is null.
  bool Open(FileHandle file);
  // Clears both flags; the handle stays open (its opener closes it).
  void Close();
  // Up to maxBytes; -1 without a handle or after a read error. A short read
  // without an error is the end of the file: *eof is set, then and on every
  // later call.
  std::int32_t Read(std::uint8_t* buffer, std::int32_t maxBytes, bool* eof) override;

 private:
  FileHandle file_ = nullptr;
  std::uint8_t eofFlag_ = 0;
  std::uint8_t errorFlag_ = 0;
};
