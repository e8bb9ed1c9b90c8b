// TGA loader. The header's image type picks raw or run-length data and its
// depth the pixel decoder. A large file is decoded from its bytes seen in
// place; otherwise raw pixels are read straight into the picture and
// run-length data are read whole and decoded into it. 8-bit files always
// carry a colour map of 256 three-byte entries, and any 8-bit file that is
// not of type 1 is run-length coded (so a type 3 grey file is read that way
// too): the data files were made for exactly this reading.
#include "render/image/ImageTGA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "framework/File.h"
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
  const std::uint8_t* stored = file.bytes + file.pixelData;
  // The picture is written from its top row down, the order its memory is
  // touched fastest in, whichever way the file stores the rows.
  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* in = stored + (bottomFirst ? height - 1 - row : row) * rowIn;
    std::uint8_t* dst = out + row * width * 4;
    if constexpr (std::is_same_v<Convert, Bgra32>) {
      std::memcpy(dst, in, rowIn);
    } else {
      for (std::size_t x = 0; x < width; ++x, in += Convert::kBytes, dst += 4) convert(in, dst);
    }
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

// What the header says, and where the file's parts start (`file` has no
// bytes yet).
struct Layout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 0;
  std::uint8_t idLength = 0;
  bool rle = false;
  TgaFile file;
};

// False for a depth or a size no decoder takes, or one that differs from the
// mask's.
bool ReadHeader(const std::uint8_t* header, std::uint32_t* bits, const std::uint8_t* mask,
                const std::uint32_t* width, const std::uint32_t* height, Layout* layout) {
  const std::uint8_t colourMapType = header[1];
  const std::uint8_t type = header[2];
  layout->idLength = header[0];
  layout->width = U16(header + 12);
  layout->height = U16(header + 14);
  layout->depth = header[16];
  if (bits) *bits = layout->depth;
  const std::uint8_t depth = layout->depth;
  if (depth != 8 && depth != 24 && depth != 32) return false;
  if (!image::SizeAllowed(layout->width, layout->height) ||
      (mask && (layout->width != *width || layout->height != *height)))
    return false;
  TgaFile& tga = layout->file;
  tga.descriptor = header[17];
  // The image ID and, for true-colour files, a colour map stand between the
  // header and the pixels.
  tga.colourMap = kHeaderSize + layout->idLength;
  tga.pixelData = tga.colourMap;
  if (depth == 8) {
    tga.pixelData += kColourMapBytes;
  } else if (colourMapType == 1) {
    tga.pixelData += static_cast<std::size_t>(U16(header + 5)) * ((header[7] + 7u) / 8u);
  }
  layout->rle = type == 10 || (type != 1 && depth == 8);
  return true;
}

std::size_t PixelCount(const Layout& layout) {
  return static_cast<std::size_t>(layout.width) * layout.height;
}

// Raw data must all be there before anything is allocated for them.
bool RawDataFit(const Layout& layout, std::size_t fileSize) {
  const std::size_t bpp = layout.depth / 8u;
  return layout.rle || (layout.file.pixelData <= fileSize &&
                        (fileSize - layout.file.pixelData) / bpp >= PixelCount(layout));
}

// The decoder the header asks for, over the file in `tga`.
bool DecodeFile(const TgaFile& tga, const Layout& layout, std::uint8_t* out) {
  const std::size_t w = layout.width;
  const std::size_t h = layout.height;
  switch (layout.depth) {
    case 8: return layout.rle ? DecodeTgaRle8(tga, w, h, out) : DecodeTgaRaw8(tga, w, h, out);
    case 24: return layout.rle ? DecodeTgaRle24(tga, w, h, out) : DecodeTgaRaw24(tga, w, h, out);
    case 32: return layout.rle ? DecodeTgaRle32(tga, w, h, out) : DecodeTgaRaw32(tga, w, h, out);
    default: return false;
  }
}

// A decoded picture handed out: copied into the mask when there is one, else
// returned with its size. `out` was decoded apart from the mask, so that a
// failure leaves the mask as it was; what is not handed out is freed.
std::uint8_t* Deliver(bool ok, std::uint8_t* out, const Layout& layout, std::uint32_t* width,
                      std::uint32_t* height, std::uint8_t* mask) {
  std::uint8_t* result = nullptr;
  if (ok && mask) {
    std::memcpy(mask, out, image::DecodedBytes(layout.width, layout.height));
    result = mask;
  } else if (ok) {
    *width = layout.width;
    *height = layout.height;
    result = out;
    out = nullptr;
  }
  std::free(out);
  return result;
}

std::uint8_t* NewPicture(const Layout& layout) {
  return static_cast<std::uint8_t*>(std::malloc(image::DecodedBytes(layout.width, layout.height)));
}

// The whole file seen in place.
std::uint8_t* DecodeInPlace(const FileView& view, std::uint32_t* width, std::uint32_t* height,
                            std::uint32_t* bits, std::uint8_t* mask) {
  Layout layout;
  if (view.GetSize() < kHeaderSize ||
      !ReadHeader(view.GetData(), bits, mask, width, height, &layout) ||
      !RawDataFit(layout, view.GetSize()))
    return nullptr;
  layout.file.bytes = view.GetData();
  layout.file.size = view.GetSize();
  std::uint8_t* out = NewPicture(layout);
  if (!out) return nullptr;
  return Deliver(DecodeFile(layout.file, layout, out), out, layout, width, height, mask);
}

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

// The file read: raw pixels straight into the picture, run-length data into
// a block of their own first.
std::uint8_t* DecodeRead(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                         std::uint32_t* bits, std::uint8_t* mask) {
  const std::int64_t size = image::BytesLeft(file);
  std::uint8_t header[kHeaderSize];
  Layout layout;
  if (size < static_cast<std::int64_t>(kHeaderSize) ||
      FileRead(header, 1, kHeaderSize, file) != static_cast<std::int32_t>(kHeaderSize) ||
      !ReadHeader(header, bits, mask, width, height, &layout) ||
      !RawDataFit(layout, static_cast<std::size_t>(size)))
    return nullptr;
  TgaFile& tga = layout.file;
  const std::size_t fileSize = static_cast<std::size_t>(size);
  std::uint8_t* out = NewPicture(layout);
  if (!out) return nullptr;
  bool ok = false;
  if (!layout.rle) {
    // Nothing of the file is kept but the map.
    std::uint8_t map[kColourMapBytes];
    std::uint8_t skipped[256];
    const std::size_t idBytes = layout.idLength;
    const std::size_t mapBytes = tga.pixelData - tga.colourMap;
    ok = FileRead(skipped, 1, static_cast<std::int32_t>(idBytes), file) ==
         static_cast<std::int32_t>(idBytes);
    if (ok && layout.depth == 8)
      ok = FileRead(map, 1, static_cast<std::int32_t>(mapBytes), file) ==
           static_cast<std::int32_t>(mapBytes);
    else if (ok && mapBytes)
      ok = FileSeek(file, static_cast<std::int32_t>(mapBytes), 1) == 0;
    ok = ok && ReadRaw(file, layout.width, layout.height, layout.depth,
                       !(tga.descriptor & kTopFirst), map, out);
  } else {
    // No more of the file is read than the picture can take: a packet
    // header for every pixel as well as the pixel.
    const std::size_t needed = tga.pixelData + PixelCount(layout) * (1 + layout.depth / 8u);
    const std::size_t length = std::min(fileSize, needed);
    std::uint8_t* bytes = static_cast<std::uint8_t*>(std::malloc(length));
    if (bytes) {
      std::memcpy(bytes, header, kHeaderSize);
      const std::int32_t rest = static_cast<std::int32_t>(length - kHeaderSize);
      tga.bytes = bytes;
      tga.size = kHeaderSize +
                 static_cast<std::size_t>(std::max(0, FileRead(bytes + kHeaderSize, 1, rest, file)));
      ok = DecodeFile(tga, layout, out);
      std::free(bytes);
    }
  }
  return Deliver(ok, out, layout, width, height, mask);
}

}  // namespace

std::uint8_t* LoadTGA(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t /*channel*/) {
  if (!file || !width || !height) return nullptr;
  const FileView view(file, kTgaInPlaceFrom);
  if (view.GetData()) return DecodeInPlace(view, width, height, bits, mask);
  return DecodeRead(file, width, height, bits, mask);
}
