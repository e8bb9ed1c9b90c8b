// GIF loader: the first image of a GIF87a or GIF89a file, LZW-decoded into a
// picture of the logical screen's size with the image at its top-left corner,
// the transparent index of a graphic-control block giving 0 pixels. Mask mode
// turns one component of each pixel's colour into the alpha of a picture
// decoded before (the alpha mask of a JPEG).
#include "render/image/ImageGIF.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/image/ImageLoaders.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kStackSize = kMaxCodes + 1;

std::int32_t S16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

bool ReadByte(FileHandle file, std::uint8_t* byte) { return FileRead(byte, 1, 1, file) == 1; }

// Reads a colour table of 2^((packed & 7) + 1) entries R, G, B into the
// palette as 0xFFRRGGBB; entries the table does not have stay opaque black.
bool ReadColourTable(FileHandle file, std::uint8_t packed, std::uint32_t* palette) {
  const int entries = 2 << (packed & 7);
  std::uint8_t rgb[256 * 3];
  if (FileRead(rgb, 3, entries, file) != entries) return false;
  for (int i = 0; i < entries; ++i) {
    palette[i] = 0xFF000000u | static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                 static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  return true;
}

// Extensions before the first image: a graphic-control block may name the
// transparent index, every other block is skipped.
void ReadExtension(FileHandle file, int* transparent) {
  std::uint8_t label = 0;
  if (!ReadByte(file, &label)) return;
  std::uint8_t block[256] = {};
  std::uint8_t last[256] = {};
  std::int32_t lastLength = 0;
  for (std::int32_t n; (n = ReadGifSubBlock(file, block)) > 0;) {
    if (label != 0xF9) continue;
    std::memcpy(last, block, static_cast<std::size_t>(n));
    lastLength = n;
  }
  if (lastLength >= 4 && (last[0] & 1)) *transparent = last[3];
}

// LZW code stream over the image's sub-blocks.
class LzwDecoder {
 public:
  LzwDecoder(FileHandle file, int minCodeSize)
      : file_(file),
        minCodeSize_(minCodeSize),
        clear_(1 << minCodeSize),
        prefix_(kMaxCodes, 0),
        suffix_(kMaxCodes, 0),
        stack_(kStackSize, 0) {
    for (int i = 0; i < clear_; ++i) suffix_[i] = static_cast<std::uint8_t>(i);
    Reset();
  }

  // The next colour index, or -1 once the image data end.
  int NextIndex() {
    while (depth_ == 0) {
      if (ended_ || !DecodeCode()) {
        ended_ = true;
        return -1;
      }
    }
    return stack_[--depth_];
  }

 private:
  void Reset() {
    codeSize_ = minCodeSize_ + 1;
    mask_ = (1 << codeSize_) - 1;
    next_ = clear_ + 2;
    old_ = -1;
  }

  bool Push(std::uint8_t index) {
    if (depth_ >= kStackSize) return false;
    stack_[depth_++] = index;
    return true;
  }

  bool ReadCode(int* code) {
    while (held_ < codeSize_) {
      if (blockPos_ >= blockLength_) {
        blockLength_ = ReadGifSubBlock(file_, block_);
        blockPos_ = 0;
        if (blockLength_ < 1) return false;
      }
      bits_ |= static_cast<std::uint32_t>(block_[blockPos_++]) << held_;
      held_ += 8;
    }
    *code = static_cast<int>(bits_ & static_cast<std::uint32_t>(mask_));
    bits_ >>= codeSize_;
    held_ -= codeSize_;
    return true;
  }

  // Reads codes until one yields indexes on the stack; false at the end.
  bool DecodeCode() {
    for (;;) {
      int code = 0;
      if (!ReadCode(&code)) return false;
      const int end = clear_ + 1;
      if (code > next_ || code == end) return false;
      if (code == clear_) {
        Reset();
        continue;
      }
      if (old_ < 0) {
        // No string is defined yet: only a literal can stand here.
        if (code >= clear_) return false;
        first_ = static_cast<std::uint8_t>(code);
        old_ = code;
        return Push(suffix_[code]);
      }
      const int in = code;
      if (code >= next_) {
        if (!Push(first_)) return false;
        code = old_;
      }
      while (code >= clear_) {
        if (!Push(suffix_[code])) return false;
        code = prefix_[code];
      }
      first_ = suffix_[code];
      if (!Push(first_)) return false;
      // A full table takes no more strings until the encoder clears it.
      if (next_ < kMaxCodes) {
        prefix_[next_] = static_cast<std::uint16_t>(old_);
        suffix_[next_] = first_;
        ++next_;
        if (next_ > mask_ && codeSize_ < 12) {
          ++codeSize_;
          mask_ = (1 << codeSize_) - 1;
        }
      }
      old_ = in;
      return true;
    }
  }

  FileHandle file_;
  const int minCodeSize_;
  const int clear_;
  int codeSize_ = 0;
  int mask_ = 0;
  int next_ = 0;
  int old_ = -1;
  std::uint8_t first_ = 0;
  std::vector<std::uint16_t> prefix_;
  std::vector<std::uint8_t> suffix_;
  std::vector<std::uint8_t> stack_;
  int depth_ = 0;
  std::uint32_t bits_ = 0;
  int held_ = 0;
  std::uint8_t block_[256] = {};
  std::int32_t blockLength_ = 0;
  std::int32_t blockPos_ = 0;
  bool ended_ = false;
};

struct PixelWriter {
  std::uint8_t* out;
  std::size_t screenWidth;
  const std::uint32_t* palette;
  int transparent;
  bool maskMode;
  std::int32_t channel;

  void Write(std::size_t x, std::size_t y, int index) const {
    std::uint8_t* p = out + (y * screenWidth + x) * 4;
    if (index == transparent) {
      std::memset(p, 0, 4);
      return;
    }
    const std::uint32_t colour = palette[index];
    if (maskMode) {
      p[3] = 0;
      if (channel >= 0 && channel <= 2)
        p[3] = static_cast<std::uint8_t>(colour >> (16 - 8 * channel));
      return;
    }
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
    p[3] = 255;
  }
};

// Decodes the image's pixels in the file's row order; pixels outside the
// screen are decoded and dropped. Stops where the data end.
void DecodeImage(LzwDecoder& lzw, const PixelWriter& writer, std::size_t screenWidth,
                 std::size_t screenHeight, std::size_t width, std::size_t height, bool interlaced) {
  struct Pass {
    std::size_t start, step;
  };
  static const Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  static const Pass kSequential[] = {{0, 1}};
  const Pass* passes = interlaced ? kInterlaced : kSequential;
  const int passCount = interlaced ? 4 : 1;
  for (int p = 0; p < passCount; ++p) {
    for (std::size_t row = passes[p].start; row < height; row += passes[p].step) {
      for (std::size_t x = 0; x < width; ++x) {
        const int index = lzw.NextIndex();
        if (index < 0) return;
        if (x < screenWidth && row < screenHeight) writer.Write(x, row, index);
      }
    }
  }
}

}  // namespace

std::int32_t ReadGifSubBlock(FileHandle file, std::uint8_t* buffer) {
  std::uint8_t length = 0;
  if (!ReadByte(file, &length) || length == 0) return 0;
  return FileRead(buffer, 1, length, file);
}

std::uint8_t* LoadGIF(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* /*bits*/, std::uint8_t* mask, std::int32_t channel) {
  if (!file || !width || !height) return nullptr;
  std::uint8_t signature[6];
  if (FileRead(signature, 1, 6, file) != 6) return nullptr;
  if (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)
    return nullptr;
  std::uint8_t screen[7];
  if (FileRead(screen, 1, 7, file) != 7) return nullptr;
  const std::int32_t screenWidth = S16(screen);
  const std::int32_t screenHeight = S16(screen + 2);
  if (screenWidth <= 0 || screenHeight <= 0 || !image::SizeAllowed(screenWidth, screenHeight))
    return nullptr;
  const std::uint32_t sw = static_cast<std::uint32_t>(screenWidth);
  const std::uint32_t sh = static_cast<std::uint32_t>(screenHeight);
  if (mask && (sw != *width || sh != *height)) return nullptr;

  std::vector<std::uint32_t> global(256, 0xFF000000u);
  const bool hasGlobal = (screen[4] & 0x80) != 0;
  if (hasGlobal && !ReadColourTable(file, screen[4], global.data())) return nullptr;

  int transparent = -1;
  for (;;) {
    std::uint8_t byte = 0;
    if (!ReadByte(file, &byte) || byte == ';') return nullptr;
    if (byte == ',') break;
    if (byte == '!') ReadExtension(file, &transparent);
  }

  std::uint8_t descriptor[9];
  if (FileRead(descriptor, 1, 9, file) != 9) return nullptr;
  const std::int32_t imageWidth = S16(descriptor + 4);
  const std::int32_t imageHeight = S16(descriptor + 6);
  const std::uint8_t packed = descriptor[8];
  if (imageWidth <= 0 || imageHeight <= 0) return nullptr;
  std::vector<std::uint32_t> local;
  const std::uint32_t* palette = global.data();
  if (packed & 0x80) {
    local.assign(256, 0xFF000000u);
    if (!ReadColourTable(file, packed, local.data())) return nullptr;
    palette = local.data();
  } else if (!hasGlobal) {
    return nullptr;  // no colours to give the indexes
  }

  std::uint8_t minCodeSize = 0;
  if (!ReadByte(file, &minCodeSize) || minCodeSize >= 12) return nullptr;

  std::uint8_t* out = mask ? mask : image::AllocDecoded(sw, sh);
  if (!out) return nullptr;
  LzwDecoder lzw(file, minCodeSize);
  const PixelWriter writer{out, sw, palette, transparent, mask != nullptr, channel};
  DecodeImage(lzw, writer, sw, sh, static_cast<std::size_t>(imageWidth),
              static_cast<std::size_t>(imageHeight), (packed & 0x40) != 0);
  if (!mask) {
    *width = sw;
    *height = sh;
  }
  return out;
}
