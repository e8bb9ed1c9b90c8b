// TGA loader. The header's image type picks raw or run-length data and its
// depth the pixel decoder; raw pixels are read straight into the picture,
// run-length data are read whole and decoded into it. 8-bit files always
// carry a colour map of 256 three-byte entries, and any 8-bit file that is
// not of type 1 is run-length coded (so a type 3 grey file is read that way
// too): the data files were made for exactly this reading.
#include "render/image/ImageTGA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/image/ImageLoaders.h"

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kColourMapBytes = 256 * 3;
constexpr std::uint8_t kTopFirst = 0x20;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::size_t DataLeft(const TgaFile& file) {
  return file.pixelData <= file.size ? file.size - file.pixelData : 0;
}

// Stored pixel -> decoded pixel, for each depth.
struct Grey8 {
  static constexpr std::size_t kBytes = 1;
  const std::uint8_t* map;
  void operator()(const std::uint8_t* in, std::uint8_t* out) const {
    const std::uint8_t* e = map + 3 * in[0];
    out[0] = e[2];
    out[1] = e[1];
    out[2] = e[0];
    out[3] = 255;
  }
};
struct Bgr24 {
  static constexpr std::size_t kBytes = 3;
  void operator()(const std::uint8_t* in, std::uint8_t* out) const {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
};
struct Bgra32 {
  static constexpr std::size_t kBytes = 4;
  void operator()(const std::uint8_t* in, std::uint8_t* out) const { std::memcpy(out, in, 4); }
};

template <typename Convert>
bool DecodeRaw(const TgaFile& file, std::size_t width, std::size_t height, bool bottomFirst,
               Convert convert, std::uint8_t* out) {
  const std::size_t rowIn = width * Convert::kBytes;
  if (DataLeft(file) / rowIn < height) return false;
  const std::uint8_t* in = file.bytes + file.pixelData;
  for (std::size_t row = 0; row < height; ++row) {
    std::uint8_t* dst = out + (bottomFirst ? height - 1 - row : row) * width * 4;
    for (std::size_t x = 0; x < width; ++x, in += Convert::kBytes, dst += 4) convert(in, dst);
  }
  return true;
}

// Packets of one header byte h: h < 128 carries h + 1 stored pixels, h >= 128
// one pixel repeated h - 127 times. A packet reaching past the last pixel
// writes only up to it.
template <typename Convert>
bool DecodeRle(const TgaFile& file, std::size_t width, std::size_t height, Convert convert,
               std::uint8_t* out) {
  const std::uint8_t* in = file.bytes + file.pixelData;
  const std::uint8_t* end = file.bytes + file.size;
  if (file.pixelData > file.size) return false;
  const std::size_t total = width * height;
  std::size_t done = 0;
  while (done < total) {
    if (in >= end) return false;
    const std::uint8_t h = *in++;
    std::size_t count = h < 128 ? h + 1u : h - 127u;
    if (count > total - done) count = total - done;
    std::uint8_t* dst = out + done * 4;
    if (h < 128) {
      if (static_cast<std::size_t>(end - in) / Convert::kBytes < count) return false;
      for (std::size_t i = 0; i < count; ++i, in += Convert::kBytes, dst += 4) convert(in, dst);
    } else {
      if (static_cast<std::size_t>(end - in) < Convert::kBytes) return false;
      convert(in, dst);
      in += Convert::kBytes;
      for (std::size_t i = 1; i < count; ++i) std::memcpy(dst + 4 * i, dst, 4);
    }
    done += count;
  }
  return true;
}

void Flip(std::uint8_t* out, std::size_t width, std::size_t height) {
  FlipImageRows(reinterpret_cast<std::uint32_t*>(out), static_cast<std::int32_t>(width),
                static_cast<std::uint32_t>(height));
}

bool HasColourMap(const TgaFile& file) {
  return file.colourMap <= file.size && file.size - file.colourMap >= kColourMapBytes;
}

}  // namespace

bool DecodeTgaRaw8(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  if (!HasColourMap(file)) return false;
  return DecodeRaw(file, width, height, false, Grey8{file.bytes + file.colourMap}, out);
}

bool DecodeTgaRaw24(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  return DecodeRaw(file, width, height, !(file.descriptor & kTopFirst), Bgr24{}, out);
}

bool DecodeTgaRaw32(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  return DecodeRaw(file, width, height, !(file.descriptor & kTopFirst), Bgra32{}, out);
}

bool DecodeTgaRle8(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  if (!HasColourMap(file) ||
      !DecodeRle(file, width, height, Grey8{file.bytes + file.colourMap}, out))
    return false;
  Flip(out, width, height);
  return true;
}

bool DecodeTgaRle24(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  if (!DecodeRle(file, width, height, Bgr24{}, out)) return false;
  if (!(file.descriptor & kTopFirst)) Flip(out, width, height);
  return true;
}

bool DecodeTgaRle32(const TgaFile& file, std::size_t width, std::size_t height, std::uint8_t* out) {
  if (!DecodeRle(file, width, height, Bgra32{}, out)) return false;
  if (!(file.descriptor & kTopFirst)) Flip(out, width, height);
  return true;
}

namespace {

// Raw pixels read straight into the picture, four bytes a pixel: the stored
// bytes of a narrower depth land at the end of the block and are widened
// from the front, where each pixel's four bytes never reach stored bytes
// not yet widened; then true-colour rows stored from the bottom are turned.
// The file stands at the pixels; false when it ends before the last one.
bool ReadRaw(FileHandle file, std::size_t width, std::size_t height, std::uint8_t depth,
             bool bottomFirst, const std::uint8_t* colourMap, std::uint8_t* out) {
  const std::size_t pixels = width * height;
  const std::size_t stored = pixels * (depth / 8u);
  std::uint8_t* in = out + pixels * 4 - stored;
  if (FileRead(in, 1, static_cast<std::int32_t>(stored), file) != static_cast<std::int32_t>(stored))
    return false;
  if (depth == 24) {
    const Bgr24 convert;
    for (std::size_t i = 0; i < pixels; ++i, in += 3) convert(in, out + 4 * i);
  } else if (depth == 8) {
    const Grey8 convert{colourMap};
    for (std::size_t i = 0; i < pixels; ++i, ++in) convert(in, out + 4 * i);
    return true;  // stored order, whatever the descriptor says
  }
  if (bottomFirst) Flip(out, width, height);
  return true;
}

}  // namespace

std::uint8_t* LoadTGA(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t /*channel*/) {
  if (!file || !width || !height) return nullptr;
  const std::int64_t size = image::BytesLeft(file);
  std::uint8_t header[kHeaderSize];
  if (size < static_cast<std::int64_t>(kHeaderSize) ||
      FileRead(header, 1, kHeaderSize, file) != static_cast<std::int32_t>(kHeaderSize))
    return nullptr;
  const std::uint8_t idLength = header[0];
  const std::uint8_t colourMapType = header[1];
  const std::uint8_t type = header[2];
  const std::uint32_t w = U16(header + 12);
  const std::uint32_t h = U16(header + 14);
  const std::uint8_t depth = header[16];
  if (bits) *bits = depth;
  if (depth != 8 && depth != 24 && depth != 32) return nullptr;
  if (!image::SizeAllowed(w, h) || (mask && (w != *width || h != *height))) return nullptr;

  TgaFile tga;
  tga.descriptor = header[17];
  // The image ID and, for true-colour files, a colour map stand between the
  // header and the pixels.
  tga.colourMap = kHeaderSize + idLength;
  tga.pixelData = tga.colourMap;
  if (depth == 8) {
    tga.pixelData += kColourMapBytes;
  } else if (colourMapType == 1) {
    tga.pixelData += static_cast<std::size_t>(U16(header + 5)) * ((header[7] + 7u) / 8u);
  }
  const bool rle = type == 10 || (type != 1 && depth == 8);
  const std::size_t bpp = depth / 8u;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  const std::size_t fileSize = static_cast<std::size_t>(size);
  // Raw data must all be there before anything is allocated for it.
  if (!rle && (tga.pixelData > fileSize || (fileSize - tga.pixelData) / bpp < pixels))
    return nullptr;

  // Decoded apart from the mask, so that a failure leaves the mask as it was.
  std::uint8_t* out = static_cast<std::uint8_t*>(std::malloc(image::DecodedBytes(w, h)));
  if (!out) return nullptr;
  bool ok = false;
  if (!rle) {
    // Straight into the picture: nothing of the file is kept but the map.
    std::uint8_t map[kColourMapBytes];
    std::uint8_t skipped[256];
    const std::size_t idBytes = idLength;
    const std::size_t mapBytes = tga.pixelData - tga.colourMap;
    ok = FileRead(skipped, 1, static_cast<std::int32_t>(idBytes), file) ==
         static_cast<std::int32_t>(idBytes);
    if (ok && depth == 8)
      ok = FileRead(map, 1, static_cast<std::int32_t>(mapBytes), file) ==
           static_cast<std::int32_t>(mapBytes);
    else if (ok && mapBytes)
      ok = FileSeek(file, static_cast<std::int32_t>(mapBytes), 1) == 0;
    ok = ok && ReadRaw(file, w, h, depth, !(tga.descriptor & kTopFirst), map, out);
  } else {
    // No more of the file is read than the picture can take: a packet
    // header for every pixel as well as the pixel.
    const std::size_t needed = tga.pixelData + pixels * (1 + bpp);
    const std::size_t length = std::min(fileSize, needed);
    std::uint8_t* bytes = static_cast<std::uint8_t*>(std::malloc(length));
    if (bytes) {
      std::memcpy(bytes, header, kHeaderSize);
      const std::int32_t rest = static_cast<std::int32_t>(length - kHeaderSize);
      tga.bytes = bytes;
      tga.size = kHeaderSize +
                 static_cast<std::size_t>(std::max(0, FileRead(bytes + kHeaderSize, 1, rest, file)));
      if (depth == 8) ok = DecodeTgaRle8(tga, w, h, out);
      if (depth == 24) ok = DecodeTgaRle24(tga, w, h, out);
      if (depth == 32) ok = DecodeTgaRle32(tga, w, h, out);
      std::free(bytes);
    }
  }
  std::uint8_t* result = nullptr;
  if (ok && mask) {
    std::memcpy(mask, out, image::DecodedBytes(w, h));
    result = mask;
  } else if (ok) {
    *width = w;
    *height = h;
    result = out;
    out = nullptr;
  }
  std::free(out);
  return result;
}
