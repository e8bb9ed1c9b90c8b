// The JPEG decoder kit over libjpeg-turbo: baseline and progressive JPEG
// (ITU-T T.81), read through a stream object whose virtual Read the kit takes
// all its input from. No libjpeg type appears here.
#pragma once

#include <cstdint>

// The kit's input. Read delivers up to maxBytes into buffer and returns how
// many it delivered, or -1 on an error; at the end of the data it sets *eof
// (a short count may come with it). Attach and Detach are the kit's hooks
// around a decoder's use of the stream; they do nothing unless overridden.
class jpeg_decoder_stream {
 public:
  jpeg_decoder_stream() = default;
  virtual ~jpeg_decoder_stream() = default;
  jpeg_decoder_stream(const jpeg_decoder_stream&) = delete;
  jpeg_decoder_stream& operator=(const jpeg_decoder_stream&) = delete;

  virtual std::int32_t Read(std::uint8_t* buffer, std::int32_t maxBytes, bool* eof) = 0;
  virtual void Attach() {}
  virtual void Detach() {}
};

// Results of jpeg_decoder::Begin and jpeg_decoder::Decode.
enum { JPGD_OKAY = 0, JPGD_DONE = 1, JPGD_FAILED = -1 };

// Error codes of the kit itself; libjpeg's own messages give positive codes.
enum {
  JPGD_STREAM_READ_ERROR = -100,  // the stream's Read returned -1
  JPGD_TOO_MANY_SCANS = -101,     // a progressive file with an absurd scan count
  JPGD_NOT_DECODABLE = -102,      // Begin before a good header, or twice
};

// libjpeg's objects behind one decoder.
struct JpegDecoderState;

class jpeg_decoder {
 public:
  // Reads the file's headers up to its first scan; GetErrorCode tells
  // whether that worked. The stream must outlive the decoder.
  explicit jpeg_decoder(jpeg_decoder_stream* stream);
  ~jpeg_decoder();
  jpeg_decoder(const jpeg_decoder&) = delete;
  jpeg_decoder& operator=(const jpeg_decoder&) = delete;

  // 0 while nothing has failed; the first failure's code after that.
  int GetErrorCode() const;
  int GetWidth() const;
  int GetHeight() const;
  // Colour components stored in the file (1 grey, 3 colour, 4 CMYK).
  int GetNumComponents() const;
  // Bytes of one pixel in a scan line: 4, of which the first three are R, G,
  // B (grey pictures give the grey value three times; see Begin) and the
  // fourth 255.
  int GetBytesPerPixel() const;

  // Starts decoding: JPGD_OKAY or JPGD_FAILED. Only pictures of one or three
  // components can be decoded. With blueFirst the scan lines hold B, G, R,
  // 255 instead (the layout of a 32-bit texture).
  int Begin(bool blueFirst = false);
  // The next scan line, top first (JPGD_OKAY); JPGD_DONE after the last one
  // once the file's end has been read; JPGD_FAILED on an error. The line
  // stays valid until the next call.
  int Decode(const void** scanLine, std::uint32_t* scanLineLength);
  // The same, decoded straight into destination (width x 4 bytes).
  int DecodeInto(void* destination);

 private:
  JpegDecoderState* state_;
};
