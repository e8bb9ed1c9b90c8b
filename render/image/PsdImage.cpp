// PSD reader: header, colour-mode data, image resources (only the indexed
// colour count is kept), the layer section skipped, then the merged image
// data, raw or PackBits, converted per colour mode. All numbers in the file
// are big-endian. Sizes from the file are checked against the bytes the file
// has before anything is allocated for them, except the picture's own size
// (bounded by kMaxImageSide): a cut-off run-length picture is decoded as far
// as its bytes go. Samples the file does not deliver read as 0xFE, and
// pixels no conversion writes stay 0.
#include "render/image/PsdImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/image/ImageLoaders.h"

namespace {

constexpr std::size_t kHeaderSize = 26;
constexpr std::uint8_t kUndelivered = 0xFE;
constexpr std::uint16_t kIndexedColourCount = 1046;
constexpr std::int64_t kPaletteBytes = 768;

int Clamp255(int v) { return std::min(255, std::max(0, v)); }

// Pictures are converted from at most this many planes (CMYK's four); the
// planes of further channels are neither kept nor decoded.
constexpr std::size_t kMaxConvertedPlanes = 4;

// The file from its current position, a block at a time: run-length data is
// decoded straight from the file, so that however long a stream of no-op
// packets runs, what follows it is still read.
class BlockReader {
 public:
  explicit BlockReader(FileHandle file) : file_(file), block_(kBlockBytes) {}

  // The next byte; false at the end of the file.
  bool Next(std::uint8_t* byte) {
    if (at_ == size_ && !Fill()) return false;
    *byte = block_[at_++];
    return true;
  }
  // Up to count bytes to out (null: dropped); how many there were.
  std::size_t Take(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count && (at_ < size_ || Fill())) {
      const std::size_t n = std::min(count - done, size_ - at_);
      if (out) std::memcpy(out + done, block_.data() + at_, n);
      at_ += n;
      done += n;
    }
    return done;
  }

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  bool Fill() {
    if (ended_) return false;
    const std::int32_t got =
        FileRead(block_.data(), 1, static_cast<std::int32_t>(block_.size()), file_);
    at_ = 0;
    size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    ended_ = size_ == 0;
    return !ended_;
  }

  FileHandle file_;
  std::vector<std::uint8_t> block_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

// PackBits: h < 128 is followed by h + 1 literal bytes, h > 128 by one byte
// repeated 257 - h times, h = 128 is nothing. A packet is read whole but
// written only up to the plane's end; the end of the input ends the plane
// too (the rest keeps its fill).
void UnpackBits(BlockReader& in, std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  std::uint8_t h = 0;
  while (done < count && in.Next(&h)) {
    if (h < 128) {
      const std::size_t literal = h + 1u;
      const std::size_t n = std::min(literal, count - done);
      const std::size_t got = in.Take(out + done, n);
      done += got;
      if (got < n || in.Take(nullptr, literal - n) < literal - n) break;
    } else if (h > 128) {
      std::uint8_t value = 0;
      if (!in.Next(&value)) break;
      const std::size_t n = std::min<std::size_t>(257u - h, count - done);
      std::memset(out + done, value, n);
      done += n;
    }
  }
}

}  // namespace

std::uint32_t PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

int RoundToInt(double x) { return static_cast<int>(std::floor(x + 0.5)); }

PsdImage::PsdImage() = default;

PsdImage::~PsdImage() {
  std::free(pixels_);
  std::free(colourData_.data);
  std::free(block_.name);
}

std::uint32_t* PsdImage::DetachPixels() {
  std::uint32_t* p = pixels_;
  pixels_ = nullptr;
  return p;
}

std::uint32_t PsdImage::ReadBigEndian(const std::uint8_t* bytes, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | bytes[i];
  return v;
}

void PsdImage::SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
  if (!pixels_) return;
  pixels_[static_cast<std::size_t>(y) * header_.columns + x] = argb;
}

std::int32_t PsdImage::LoadFile(const char* name) {
  FileHandle file = FileOpen(name, "rb");
  if (!file) return kNoFile;
  const std::int32_t result = Load(file);
  FileClose(file);
  return result;
}

bool PsdImage::ReadBytes(void* buffer, std::size_t count) {
  if (count == 0) return true;
  if (count > static_cast<std::size_t>(INT32_MAX)) return false;
  return FileRead(buffer, 1, static_cast<std::int32_t>(count), file_) ==
         static_cast<std::int32_t>(count);
}

bool PsdImage::ReadNumber(int bytes, std::uint32_t* value) {
  std::uint8_t b[4];
  if (!ReadBytes(b, static_cast<std::size_t>(bytes))) return false;
  *value = ReadBigEndian(b, bytes);
  return true;
}

std::int64_t PsdImage::Position() const { return FileTell(file_); }

bool PsdImage::Skip(std::uint64_t count) {
  const std::int64_t here = Position();
  if (here < 0 || count > static_cast<std::uint64_t>(fileEnd_ - here)) return false;
  return FileSeek(file_, static_cast<std::int32_t>(here + static_cast<std::int64_t>(count)), 0) ==
         0;
}

std::int32_t PsdImage::Load(FileHandle file) {
  if (!file) return kNoFile;
  file_ = file;
  const std::int64_t start = Position();
  const std::int64_t left = image::BytesLeft(file);
  if (start < 0 || left < 0) return kBadHeader;
  fileEnd_ = start + left;
  std::int32_t result = ReadHeader();
  if (result == kOk) result = ReadColourModeData();
  if (result == kOk) result = ReadImageResources();
  if (result == kOk) result = ReadLayerAndMaskInfo();
  if (result == kOk) result = ReadImageData();
  file_ = nullptr;
  return result;
}

std::int32_t PsdImage::ReadHeader() {
  std::uint8_t h[kHeaderSize];
  if (!ReadBytes(h, kHeaderSize)) return kBadHeader;
  static const std::uint8_t kZero[6] = {};
  if (std::memcmp(h, "8BPS", 4) != 0 || ReadBigEndian(h + 4, 2) != 1 ||
      std::memcmp(h + 6, kZero, 6) != 0)
    return kBadHeader;
  header_.channels = static_cast<std::uint16_t>(ReadBigEndian(h + 12, 2));
  header_.rows = ReadBigEndian(h + 14, 4);
  header_.columns = ReadBigEndian(h + 18, 4);
  header_.depth = static_cast<std::uint16_t>(ReadBigEndian(h + 22, 2));
  header_.mode = static_cast<std::uint16_t>(ReadBigEndian(h + 24, 2));
  return kOk;
}

std::int32_t PsdImage::ReadColourModeData() {
  std::free(colourData_.data);
  colourData_.data = nullptr;
  std::uint32_t length = 0;
  if (!ReadNumber(4, &length)) length = 0;  // the file ended: the next step fails
  colourData_.length = length;
  if (length == 0) return kOk;
  // More than the file holds cannot be colour data.
  if (static_cast<std::int64_t>(length) > fileEnd_ - Position()) return kNoMemoryForColourData;
  colourData_.data = static_cast<std::uint8_t*>(std::malloc(length));
  if (!colourData_.data) return kNoMemoryForColourData;
  std::memset(colourData_.data, kUndelivered, length);
  ReadBytes(colourData_.data, length);
  return kOk;
}

std::int32_t PsdImage::ReadImageResources() {
  std::uint32_t length = 0;
  if (!ReadNumber(4, &length)) return kBadResources;
  if (static_cast<std::int64_t>(length) > fileEnd_ - Position()) return kBadResources;
  std::uint64_t consumed = 0;
  while (consumed < length) {
    std::free(block_.name);
    block_ = ResourceBlock();
    block_.sectionLength = length;
    if (!ReadBytes(block_.signature, 4)) return kBadResources;
    consumed += 4;
    if (std::memcmp(block_.signature, "8BIM", 4) != 0) continue;
    std::uint32_t id = 0;
    std::uint8_t nameLength = 0;
    if (!ReadNumber(2, &id) || !ReadBytes(&nameLength, 1)) return kBadResources;
    block_.id = static_cast<std::uint16_t>(id);
    block_.name = static_cast<std::uint8_t*>(std::calloc(nameLength + 1u, 1));
    if (!block_.name || !ReadBytes(block_.name, nameLength)) return kBadResources;
    // The length byte, the name and its padding add up to an even count.
    const std::uint32_t padding = nameLength % 2 == 0 ? 1 : 0;
    if (!Skip(padding) || !ReadNumber(4, &block_.size)) return kBadResources;
    const std::uint64_t size = static_cast<std::uint64_t>(block_.size) + (block_.size & 1u);
    consumed += 2 + 1 + nameLength + padding + 4 + size;
    std::uint64_t toSkip = size;
    if (block_.id == kIndexedColourCount && size >= 2) {
      std::uint32_t count = 0;
      if (!ReadNumber(2, &count)) return kBadResources;
      indexedColours_ = static_cast<std::int16_t>(count);
      toSkip -= 2;
    }
    if (!Skip(toSkip)) return kBadResources;
  }
  return consumed == length ? kOk : kBadResources;
}

std::int32_t PsdImage::ReadLayerAndMaskInfo() {
  std::uint32_t length = 0;
  if (!ReadNumber(4, &length) || !Skip(length)) return kBadLayerSection;
  return kOk;
}

bool PsdImage::AllocPixels() {
  std::free(pixels_);
  pixels_ = static_cast<std::uint32_t*>(
      std::calloc(static_cast<std::size_t>(header_.columns) * header_.rows, 4));
  return pixels_ != nullptr;
}

std::int32_t PsdImage::ReadImageData() {
  std::uint32_t compression = 0;
  if (!ReadNumber(2, &compression)) return kOk;  // no image data: no pixels
  if (compression == 2) return kZipCompression;
  if (compression == 3) return kZipPredictionCompression;
  if (compression > 1) return kUnknownCompression;
  if (header_.depth == 1) return kBitmapDepth;
  if (header_.depth != 8 && header_.depth != 16) return kUnknownDepth;

  const std::size_t channels = header_.channels;
  if (channels == 0 || header_.columns == 0 || header_.rows == 0) return kOk;
  if (!image::SizeAllowed(header_.columns, header_.rows)) return kNoMemory;
  const std::size_t n = static_cast<std::size_t>(header_.columns) * header_.rows;
  const std::size_t b = header_.depth / 8u;
  const std::size_t planeBytes = n * b;
  const std::uint16_t mode = header_.mode;

  // The planes as the file stores them, one after the other.
  std::vector<std::uint8_t> planar;
  if (compression == 0) {
    // Raw planes. RGB and Lab are read from their first three planes only,
    // and a picture with more of them is not taken.
    if (mode == kRgb || mode == kLab) {
      if (channels != 3) return kOk;
    } else if (mode != kGrey && mode != kDuotone && mode != kIndexed && mode != kCmyk) {
      return kOk;
    }
    const std::size_t total = planeBytes * channels;
    if (static_cast<std::int64_t>(total) > fileEnd_ - Position()) return kOk;
    planar.assign(total, kUndelivered);
    if (!ReadBytes(planar.data(), total)) return kOk;
  } else {
    // The row table is skipped unread. Where it or the data runs past the
    // end of the file, the planes keep their fill from there on, and the
    // picture is converted all the same.
    const std::uint64_t table = static_cast<std::uint64_t>(channels) * header_.rows * 2;
    const bool hasData = Skip(table);
    const std::size_t kept = std::min(channels, kMaxConvertedPlanes);
    planar.assign(planeBytes * kept, kUndelivered);
    if (hasData) {
      BlockReader in(file_);
      for (std::size_t c = 0; c < kept; ++c)
        UnpackBits(in, planar.data() + c * planeBytes, planeBytes);
    }
  }

  SampleBuffer buffer;
  buffer.bytes = planar.data();
  buffer.planeBytes = planeBytes;
  buffer.step = b;
  // RGB pictures are converted from the high byte of each sample.
  buffer.sampleBytes = mode == kRgb ? 1 : b;
  buffer.samples = channels;
  if (!AllocPixels()) return kNoMemory;
  ConvertPixels(buffer);
  return kOk;
}

void PsdImage::CmykToRgb(double c, double m, double y, double k, int* r, int* g, int* b) {
  *r = RoundToInt((1 - (c * (1 - k) + k)) * 255);
  *g = RoundToInt((1 - (m * (1 - k) + k)) * 255);
  *b = RoundToInt((1 - (y * (1 - k) + k)) * 255);
}

void PsdImage::LabToRgb(double l, double a, double b, int* red, int* green, int* blue) {
  const double fy = (l + 16) / 116;
  const double fx = a / 500 + fy;
  const double fz = fy - b / 200;
  auto inverse = [](double f) {
    const double cube = f * f * f;
    return cube > 0.008856 ? cube : (f - 16.0 / 116) / 7.787;
  };
  const double x = 95.047 * inverse(fx) / 100;
  const double y = 100.0 * inverse(fy) / 100;
  const double z = 108.883 * inverse(fz) / 100;
  const double linear[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z,
                            -0.9689 * x + 1.8758 * y + 0.0415 * z,
                            0.0557 * x - 0.2040 * y + 1.0570 * z};
  int* out[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    const double v = linear[i];
    const double s = v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v;
    *out[i] = static_cast<int>(std::trunc(s * 256));
  }
}

void PsdImage::ConvertPixels(const SampleBuffer& buffer) {
  if (!buffer.bytes || !pixels_) return;
  const std::uint16_t mode = header_.mode;
  if (mode == kIndexed && (colourData_.length != kPaletteBytes || indexedColours_ <= 0)) return;
  if (mode == kMultichannel && buffer.samples <= 2) return;
  if (mode != kGrey && mode != kDuotone && mode != kIndexed && mode != kRgb && mode != kCmyk &&
      mode != kMultichannel && mode != kLab)
    return;
  const double range = header_.depth == 16 ? 65536.0 : 256.0;
  const std::size_t s = buffer.sampleBytes;
  const std::uint8_t* p = buffer.bytes;
  // Samples a picture does not have read as 0.
  auto sample = [&](std::size_t k) -> std::uint32_t {
    return k < buffer.samples ? ReadBigEndian(p + k * buffer.planeBytes, static_cast<int>(s)) : 0;
  };
  auto ink = [&](std::size_t k) { return 1 - sample(k) / range; };
  for (std::uint32_t y = 0; y < header_.rows; ++y) {
    for (std::uint32_t x = 0; x < header_.columns; ++x, p += buffer.step) {
      std::uint32_t colour = 0;
      switch (mode) {
        case kGrey:
        case kDuotone: {
          const std::uint32_t v = s == 2 ? sample(0) >> 8 : sample(0);
          colour = PackArgb(255, v, v, v);
          break;
        }
        case kIndexed: {
          const std::uint8_t* palette = colourData_.data;
          const std::uint8_t i = p[0];
          colour = PackArgb(255, palette[i], palette[256 + i], palette[512 + i]);
          break;
        }
        case kRgb: {
          const std::uint32_t alpha = buffer.samples == 4 ? sample(3) : 255;
          colour = PackArgb(alpha, sample(0), sample(1), sample(2));
          break;
        }
        case kCmyk:
        case kMultichannel: {
          int r = 0, g = 0, bl = 0;
          const double k = buffer.samples > 3 ? ink(3) : 0;
          CmykToRgb(ink(0), ink(1), ink(2), k, &r, &g, &bl);
          colour = PackArgb(255, Clamp255(r), Clamp255(g), Clamp255(bl));
          break;
        }
        case kLab: {
          const double l = std::trunc(sample(0) / (range / 100));
          const double a = std::trunc(sample(1) / (range / 256) - 128);
          const double bb = std::trunc(sample(2) / (range / 256) - 128);
          int r = 0, g = 0, bl = 0;
          LabToRgb(l, a, bb, &r, &g, &bl);
          colour = PackArgb(255, Clamp255(r), Clamp255(g), Clamp255(bl));
          break;
        }
        default:
          break;
      }
      SetPixel(x, y, colour);
    }
  }
}
