// The PSD (Photoshop) reader: the merged picture of a file, converted to the
// decoded-image layout (0xAARRGGBB values, rows from the top). Layers are not
// read. One reader reads one file: construct, Load, take size and pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/File.h"

// a << 24 | r << 16 | g << 8 | b.
std::uint32_t PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b);
// floor(x + 0.5).
int RoundToInt(double x);

class PsdImage {
 public:
  // Results of Load.
  enum : std::int32_t {
    kOk = 0,
    kNoFile = -1,
    kBadHeader = -2,
    kNoMemoryForColourData = -3,
    kBadResources = -4,
    kBadLayerSection = -5,
    kNoMemory = -6,  // also: a size the file's bytes cannot hold
    kBitmapDepth = -7,
    kUnknownDepth = -8,
    kZipCompression = -10,
    kZipPredictionCompression = -11,
    kUnknownCompression = -12,
  };
  // Colour modes.
  enum : std::uint16_t {
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9,
  };

  PsdImage();
  ~PsdImage();
  PsdImage(const PsdImage&) = delete;
  PsdImage& operator=(const PsdImage&) = delete;

  // Reads the file from its current position (its start). 0 on success,
  // which includes a file that ends before its image data (then there are no
  // pixels); otherwise one of the negative codes above.
  std::int32_t Load(FileHandle file);
  // Opens the named file for reading through the file layer and loads it.
  std::int32_t LoadFile(const char* name);

  std::uint32_t GetWidth() const { return header_.columns; }
  std::uint32_t GetHeight() const { return header_.rows; }
  std::uint32_t GetBitsPerPixel() const { return header_.channels * 8u; }
  const std::uint32_t* GetPixels() const { return pixels_; }
  // Hands the pixel block (from std::malloc) to the caller.
  std::uint32_t* DetachPixels();

  // The n bytes as a big-endian unsigned number.
  static std::uint32_t ReadBigEndian(const std::uint8_t* bytes, int n);
  // Ink amounts in 0..1 to 0..255 colour, not clamped.
  static void CmykToRgb(double c, double m, double y, double k, int* r, int* g, int* b);
  // CIE L*a*b* (D65) to sRGB, scaled by 256 (the caller clamps to 255).
  static void LabToRgb(double l, double a, double b, int* red, int* green, int* blue);

  void SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t argb);

 private:
  struct Header {
    std::uint16_t channels = 0xFFFF;
    std::uint32_t rows = 0xFFFFFFFFu;
    std::uint32_t columns = 0xFFFFFFFFu;
    std::uint16_t depth = 0xFFFF;
    std::uint16_t mode = 0xFFFF;
  };
  struct ColourModeData {
    std::int64_t length = -1;
    std::uint8_t* data = nullptr;
  };
  struct ResourceBlock {
    std::uint32_t sectionLength = 0;
    std::uint8_t signature[4] = {};
    std::uint16_t id = 0;
    std::uint8_t* name = nullptr;
    std::uint32_t size = 0;
  };
  // The planes ConvertPixels reads: sample k of pixel i starts at
  // bytes + k * planeBytes + i * step and is read as sampleBytes bytes. Of
  // the picture's `samples` channels only the first four are ever read.
  struct SampleBuffer {
    const std::uint8_t* bytes = nullptr;
    std::size_t planeBytes = 0;
    std::size_t step = 0;
    std::size_t sampleBytes = 0;
    std::size_t samples = 0;
  };

  std::int32_t ReadHeader();
  std::int32_t ReadColourModeData();
  std::int32_t ReadImageResources();
  std::int32_t ReadLayerAndMaskInfo();
  std::int32_t ReadImageData();
  bool AllocPixels();
  void ConvertPixels(const SampleBuffer& buffer);

  bool ReadBytes(void* buffer, std::size_t count);
  bool ReadNumber(int bytes, std::uint32_t* value);
  // Moves forward by count bytes; false when that passes the end of the file.
  bool Skip(std::uint64_t count);
  std::int64_t Position() const;

  std::uint32_t* pixels_ = nullptr;
  Header header_;
  ColourModeData colourData_;
  std::int16_t indexedColours_ = -1;
  ResourceBlock block_;
  FileHandle file_ = nullptr;
  std::int64_t fileEnd_ = 0;
};
