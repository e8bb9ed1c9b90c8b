// TGA loader: row order by depth and descriptor, run-length packets, the
// 8-bit colour map, mask mode, and files that lie about their size.
#include <algorithm>
#include <cstring>

#include "render/image/ImageTGA.h"
#include "tests/render/ImageTestUtil.h"

using namespace imagetest;

namespace {

struct Tga {
  std::uint8_t type = 2;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 24;
  std::uint8_t descriptor = 0;
  Bytes id;
  Bytes colourMap;  // 8-bit files: 768 bytes
  Bytes data;

  Bytes File() const {
    Bytes b(18, 0);
    b[0] = static_cast<std::uint8_t>(id.size());
    b[2] = type;
    PutU16LE(b, 12, width);
    PutU16LE(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    Append(b, id);
    Append(b, colourMap);
    Append(b, data);
    return b;
  }
};

// A colour map whose entry i is (i, i + 1, i + 2).
Bytes RampMap() {
  Bytes map(768);
  for (int i = 0; i < 256; ++i) {
    map[3 * i] = static_cast<std::uint8_t>(i);
    map[3 * i + 1] = static_cast<std::uint8_t>(i + 1);
    map[3 * i + 2] = static_cast<std::uint8_t>(i + 2);
  }
  return map;
}

// Colour of map entry i from RampMap: B = e2, G = e1, R = e0.
std::uint32_t RampColour(int i) {
  return 0xFF000000u | static_cast<std::uint32_t>(i & 255) << 16 |
         static_cast<std::uint32_t>((i + 1) & 255) << 8 | ((i + 2) & 255);
}

std::vector<std::uint32_t> Rows(const Decoded& d) { return d.pixels; }

}  // namespace

TEST(ImageSizes, NextPowerOfTwoStartsAt32) {
  const struct {
    std::int32_t n;
    std::uint32_t expected;
  } cases[] = {{-7, 32}, {0, 32},   {1, 32},    {31, 32},     {32, 32},     {33, 64},
               {64, 64}, {65, 128}, {100, 128}, {1023, 1024}, {1024, 1024}, {1025, 2048}};
  for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(ImageSizes, FlipImageRowsKeepsTheMiddleRowOfAnOddHeight) {
  const struct {
    std::int32_t width;
    std::uint32_t height;
    std::vector<std::uint32_t> expected;
  } cases[] = {{2, 1, {0, 1}},
               {2, 2, {2, 3, 0, 1}},
               {2, 3, {4, 5, 2, 3, 0, 1}},
               {2, 4, {6, 7, 4, 5, 2, 3, 0, 1}},
               // Rows wider than the four pixels swapped at a time.
               {5, 3, {10, 11, 12, 13, 14, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    std::vector<std::uint32_t> rows(c.height * static_cast<std::uint32_t>(c.width));
    for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
    FlipImageRows(rows.data(), c.width, c.height);
    EXPECT_EQ(rows, c.expected) << c.width << " x " << c.height;
  }
}

TEST(TgaLoader, TrueColourRowOrderFollowsDescriptorBit5) {
  // Two rows of two pixels, stored first row (1, 2), second row (3, 4).
  const Bytes raw24 = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
  const Bytes raw32 = {1, 0, 0, 9, 2, 0, 0, 9, 3, 0, 0, 9, 4, 0, 0, 9};
  const std::uint32_t o = 0xFF000000u;
  const std::uint32_t a = 0x09000000u;
  const struct {
    const char* name;
    std::uint8_t type, depth;
    Bytes data;
    std::uint32_t alpha;
  } cases[] = {
      {"raw 24", 2, 24, raw24, o},
      {"raw 32", 2, 32, raw32, a},
      // One literal packet of the four pixels.
      {"rle 24 literal", 10, 24, {0x03, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, o},
      {"rle 32 literal", 10, 32, {0x03, 1, 0, 0, 9, 2, 0, 0, 9, 3, 0, 0, 9, 4, 0, 0, 9}, a},
  };
  for (const auto& c : cases) {
    for (std::uint8_t descriptor : {0x00, 0x20}) {
      SCOPED_TRACE(std::string(c.name) + (descriptor ? " top first" : " bottom first"));
      Tga tga;
      tga.type = c.type;
      tga.width = 2;
      tga.height = 2;
      tga.depth = c.depth;
      tga.descriptor = descriptor;
      tga.data = c.data;
      const Decoded d = Decode(LoadTGA, tga.File());
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.width, 2u);
      EXPECT_EQ(d.height, 2u);
      EXPECT_EQ(d.bits, c.depth);
      const std::vector<std::uint32_t> topFirst = {c.alpha | 1, c.alpha | 2, c.alpha | 3,
                                                   c.alpha | 4};
      const std::vector<std::uint32_t> bottomFirst = {c.alpha | 3, c.alpha | 4, c.alpha | 1,
                                                      c.alpha | 2};
      EXPECT_EQ(Rows(d), descriptor ? topFirst : bottomFirst);
    }
  }
}

TEST(TgaLoader, EightBitRowOrderIgnoresBit5RawKeepsItRunLengthReverses) {
  // Rows of indexes (10, 11) and (12, 13).
  const struct {
    const char* name;
    std::uint8_t type;
    Bytes data;
    bool reversed;
  } cases[] = {
      {"type 1 raw", 1, {10, 11, 12, 13}, false},
      {"type 9 run-length", 9, {0x03, 10, 11, 12, 13}, true},
      // A grey type 3 file of 8 bits is read as run-length data over a map.
      {"type 3 read as run-length", 3, {0x03, 10, 11, 12, 13}, true},
  };
  for (const auto& c : cases) {
    for (std::uint8_t descriptor : {0x00, 0x20}) {
      SCOPED_TRACE(std::string(c.name) + (descriptor ? " bit 5 set" : " bit 5 clear"));
      Tga tga;
      tga.type = c.type;
      tga.width = 2;
      tga.height = 2;
      tga.depth = 8;
      tga.descriptor = descriptor;
      tga.colourMap = RampMap();
      tga.data = c.data;
      const Decoded d = Decode(LoadTGA, tga.File());
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.bits, 8u);
      const std::vector<std::uint32_t> stored = {RampColour(10), RampColour(11), RampColour(12),
                                                 RampColour(13)};
      const std::vector<std::uint32_t> reversed = {RampColour(12), RampColour(13), RampColour(10),
                                                   RampColour(11)};
      EXPECT_EQ(Rows(d), c.reversed ? reversed : stored);
    }
  }
}

TEST(TgaLoader, ColourMapEntriesAreStoredRedFirst) {
  Tga tga;
  tga.type = 1;
  tga.width = 1;
  tga.height = 1;
  tga.depth = 8;
  tga.colourMap.assign(768, 0);
  tga.colourMap[3 * 7] = 10;
  tga.colourMap[3 * 7 + 1] = 20;
  tga.colourMap[3 * 7 + 2] = 30;
  tga.data = {7};
  const Decoded d = Decode(LoadTGA, tga.File());
  ASSERT_TRUE(d.ok);
  // B = 30, G = 20, R = 10.
  EXPECT_EQ(d.At(0, 0), 0xFF0A141Eu);
}

TEST(TgaLoader, RunLengthPacketHeaders) {
  const struct {
    std::uint8_t header;
    std::size_t pixels;
    bool repeat;
  } cases[] = {{0x80, 1, true},  {0x81, 2, true},  {0xFF, 128, true},
               {0x00, 1, false}, {0x01, 2, false}, {0x7F, 128, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.header));
    // One packet, then a run of the marker colour 0x55 for the rest of a
    // 200-pixel row: the packet covers exactly its own pixel count.
    Tga tga;
    tga.type = 10;
    tga.width = 200;
    tga.height = 1;
    tga.depth = 24;
    tga.descriptor = 0x20;
    tga.data.push_back(c.header);
    const std::size_t stored = c.repeat ? 1 : c.pixels;
    for (std::size_t i = 0; i < stored; ++i) {
      const std::uint8_t v = static_cast<std::uint8_t>(i + 1);
      tga.data.insert(tga.data.end(), {v, v, v});
    }
    for (std::size_t rest = 200 - c.pixels; rest > 0;) {
      const std::size_t n = rest < 128 ? rest : 128;
      tga.data.push_back(static_cast<std::uint8_t>(0x80 + (n - 1)));
      tga.data.insert(tga.data.end(), {0x55, 0x55, 0x55});
      rest -= n;
    }
    const Decoded d = Decode(LoadTGA, tga.File());
    ASSERT_TRUE(d.ok);
    for (std::size_t x = 0; x < 200; ++x) {
      std::uint32_t expected = 0xFF555555u;
      if (x < c.pixels) {
        const std::uint32_t v = c.repeat ? 1 : static_cast<std::uint32_t>(x + 1);
        expected = 0xFF000000u | v << 16 | v << 8 | v;
      }
      ASSERT_EQ(d.At(static_cast<std::uint32_t>(x), 0), expected) << x;
    }
  }
}

TEST(TgaLoader, APacketPastTheLastPixelWritesOnlyUpToIt) {
  Tga tga;
  tga.type = 10;
  tga.width = 3;
  tga.height = 1;
  tga.depth = 32;
  tga.descriptor = 0x20;
  tga.data = {0xFF, 1, 2, 3, 4};  // 128 repeats for a 3-pixel image
  const Decoded d = Decode(LoadTGA, tga.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, std::vector<std::uint32_t>(3, 0x04030201u));
}

TEST(TgaLoader, AnImageIdAndATrueColourMapStandBeforeThePixels) {
  Tga tga;
  tga.width = 1;
  tga.height = 1;
  tga.id = {'n', 'a', 'm', 'e'};
  tga.data = {0x11, 0x22, 0x33};
  Decoded d = Decode(LoadTGA, tga.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.At(0, 0), 0xFF332211u);

  Bytes file = tga.File();
  file[1] = 1;           // colour map present
  PutU16LE(file, 5, 2);  // two entries
  file[7] = 24;          // of three bytes
  file.insert(file.begin() + 18 + 4, {9, 9, 9, 9, 9, 9});
  d = Decode(LoadTGA, file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.At(0, 0), 0xFF332211u);
}

TEST(TgaLoader, FilesThatCannotHoldTheirPictureGiveNone) {
  Tga raw;
  raw.width = 4;
  raw.height = 4;
  raw.data.assign(4 * 4 * 3, 7);
  Tga rle = raw;
  rle.type = 10;
  rle.data = {0xFF, 1, 2, 3};  // 128 pixels from one packet; 16 needed
  Tga map8;
  map8.type = 1;
  map8.width = 2;
  map8.height = 1;
  map8.depth = 8;
  map8.colourMap = RampMap();
  map8.data = {1, 2};
  ASSERT_TRUE(Decode(LoadTGA, raw.File()).ok);
  ASSERT_TRUE(Decode(LoadTGA, rle.File()).ok);
  ASSERT_TRUE(Decode(LoadTGA, map8.File()).ok);

  // Every cut of these files is too short for its picture.
  for (const Tga* t : {&raw, &rle, &map8}) {
    const Bytes whole = t->File();
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      ASSERT_FALSE(Decode(LoadTGA, cut).ok) << length;
    }
  }

  const struct {
    const char* name;
    std::uint32_t width, height;
    std::uint8_t depth;
  } bad[] = {
      {"16 bits", 4, 4, 16},
      {"15 bits", 4, 4, 15},
      {"zero width", 0, 4, 24},
      {"zero height", 4, 0, 24},
      // 65535 x 65535 x 4 does not fit in 32 bits; the file holds 48 bytes.
      {"huge", 65535, 65535, 24},
      {"huge 32", 65535, 65535, 32},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Tga t = raw;
    t.width = c.width;
    t.height = c.height;
    t.depth = c.depth;
    Decoded d = Decode(LoadTGA, t.File());
    EXPECT_FALSE(d.ok);
    t.type = 10;
    d = Decode(LoadTGA, t.File());
    EXPECT_FALSE(d.ok);
  }
}

TEST(TgaLoader, MaskModeFillsTheWholePictureOrLeavesTheMaskAlone) {
  Tga tga;
  tga.width = 2;
  tga.height = 1;
  tga.depth = 32;
  tga.descriptor = 0x20;
  tga.data = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::uint32_t> mask(2, 0xCAFEBABEu);
  ASSERT_TRUE(DecodeMask(LoadTGA, tga.File(), 2, 1, mask, 3));
  EXPECT_EQ(mask, (std::vector<std::uint32_t>{0x04030201u, 0x08070605u}));

  const Bytes file = tga.File();
  const struct {
    const char* name;
    std::uint32_t width, height;
    Bytes file;
  } refused[] = {
      {"other width", 3, 1, file},
      {"other height", 2, 2, file},
      {"cut short", 2, 1, Bytes(file.begin(), file.end() - 1)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> untouched(c.width * c.height, 0xCAFEBABEu);
    EXPECT_FALSE(DecodeMask(LoadTGA, c.file, c.width, c.height, untouched, 3));
    EXPECT_EQ(untouched, std::vector<std::uint32_t>(c.width * c.height, 0xCAFEBABEu));
  }
}

namespace {

// Stored pixel (x, r) of a file, r counting stored rows: B, G, R (and A) that
// differ from pixel to pixel, or a colour-map index for 8-bit files.
void StoredPixel(std::uint8_t depth, std::uint32_t x, std::uint32_t r, std::uint8_t* out) {
  if (depth == 8) {
    out[0] = static_cast<std::uint8_t>(x + 3 * r);
    return;
  }
  out[0] = static_cast<std::uint8_t>(x);
  out[1] = static_cast<std::uint8_t>(r);
  out[2] = static_cast<std::uint8_t>(x ^ (r >> 8) ^ 0x5A);
  if (depth == 32) out[3] = static_cast<std::uint8_t>(x + r);
}

// What a stored pixel decodes to.
std::uint32_t DecodedPixel(std::uint8_t depth, std::uint32_t x, std::uint32_t r) {
  std::uint8_t p[4] = {0, 0, 0, 255};
  StoredPixel(depth, x, r, p);
  return depth == 8 ? RampColour(p[0]) : Argb(p);
}

// Run-length packets over the stored pixels taken as one stream, so that
// packets run across rows: every 200th pixel starts a run of up to 6 copies
// of itself, the rest go in literal packets of up to 128.
Bytes RunLength(std::uint8_t depth, std::uint32_t width, std::uint32_t height,
                std::uint32_t* runs) {
  const std::size_t bpp = depth / 8u;
  const std::size_t total = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> pixels(total * bpp);
  for (std::size_t i = 0; i < total; ++i)
    StoredPixel(depth, static_cast<std::uint32_t>(i % width), static_cast<std::uint32_t>(i / width),
                pixels.data() + i * bpp);
  Bytes out;
  *runs = 0;
  for (std::size_t i = 0; i < total;) {
    if (i % 200 == 0) {
      // The copies overwrite the stream, so the picture expected has them too.
      const std::size_t count = std::min<std::size_t>(6, total - i);
      for (std::size_t k = 1; k < count; ++k)
        std::memcpy(&pixels[(i + k) * bpp], &pixels[i * bpp], bpp);
      out.push_back(static_cast<std::uint8_t>(127 + count));
      out.insert(out.end(), &pixels[i * bpp], &pixels[i * bpp] + bpp);
      i += count;
      ++*runs;
      continue;
    }
    const std::size_t count = std::min<std::size_t>({128, total - i, 200 - i % 200});
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), &pixels[i * bpp], &pixels[(i + count) * bpp]);
    i += count;
  }
  return out;
}

}  // namespace

TEST(TgaLoader, LargeFilesGiveThePicturesSmallOnesDo) {
  // A file of at least a megabyte is decoded from its bytes seen in place, a
  // smaller one from reads: every kind, in both sizes, must give the picture
  // its rules say, and a large one cut by a byte none.
  const struct {
    const char* name;
    std::uint8_t type, depth, descriptor;
  } kinds[] = {
      {"raw 24 bottom first", 2, 24, 0x00}, {"raw 24 top first", 2, 24, 0x20},
      {"raw 32 bottom first", 2, 32, 0x00}, {"raw 32 top first", 2, 32, 0x20},
      {"raw 8", 1, 8, 0x00},                {"rle 24 bottom first", 10, 24, 0x00},
      {"rle 32 bottom first", 10, 32, 0x00}, {"rle 32 top first", 10, 32, 0x20},
      {"rle 8", 9, 8, 0x20},
  };
  for (const auto& k : kinds) {
    const bool rle = k.type == 10 || k.type == 9;
    // 8-bit raw rows keep their stored order and 8-bit run-length rows are
    // always turned; true-colour rows follow the descriptor.
    const bool turned = k.depth == 8 ? rle : !(k.descriptor & 0x20);
    for (const bool large : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (large ? " large" : " small"));
      Tga tga;
      tga.type = k.type;
      tga.depth = k.depth;
      tga.descriptor = k.descriptor;
      tga.width = large ? 600 : 7;
      if (k.depth == 8) tga.colourMap = RampMap();
      std::uint32_t runs = 0;
      Bytes file;
      const std::uint32_t rowBytes = tga.width * (k.depth / 8u);
      for (tga.height = large ? static_cast<std::uint32_t>(kTgaInPlaceFrom / rowBytes) : 3;;
           tga.height += 20) {
        if (rle) {
          tga.data = RunLength(k.depth, tga.width, tga.height, &runs);
        } else {
          tga.data.resize(static_cast<std::size_t>(rowBytes) * tga.height);
          for (std::uint32_t r = 0; r < tga.height; ++r)
            for (std::uint32_t x = 0; x < tga.width; ++x)
              StoredPixel(k.depth, x, r,
                          &tga.data[(static_cast<std::size_t>(r) * tga.width + x) * (k.depth / 8u)]);
        }
        file = tga.File();
        if (!large || file.size() > kTgaInPlaceFrom) break;
      }
      ASSERT_EQ(file.size() >= kTgaInPlaceFrom, large);
      if (rle) {
        ASSERT_GT(runs, 0u);
      }

      // The run-length stream holds the copies its runs made.
      std::vector<std::uint32_t> expected;
      for (std::uint32_t y = 0; y < tga.height; ++y) {
        const std::uint32_t r = turned ? tga.height - 1 - y : y;
        for (std::uint32_t x = 0; x < tga.width; ++x) {
          std::uint32_t from = r * tga.width + x;
          if (rle && from % 200 < 6) from -= from % 200;
          expected.push_back(DecodedPixel(k.depth, from % tga.width, from / tga.width));
        }
      }
      const Decoded d = Decode(LoadTGA, file);
      ASSERT_TRUE(d.ok);
      ASSERT_EQ(d.width, tga.width);
      ASSERT_EQ(d.height, tga.height);
      EXPECT_EQ(d.bits, k.depth);
      EXPECT_TRUE(d.pixels == expected);

      if (large) {
        EXPECT_FALSE(Decode(LoadTGA, Bytes(file.begin(), file.end() - 1)).ok);
        std::vector<std::uint32_t> mask(expected.size(), 0xCAFEBABEu);
        ASSERT_TRUE(DecodeMask(LoadTGA, file, tga.width, tga.height, mask, 3));
        EXPECT_TRUE(mask == expected);
      }
    }
  }
}

TEST(TgaLoader, DecodersStopAtTheEndOfTheirData) {
  // The decoders themselves, over a block that ends inside the pixels.
  const std::uint8_t bytes[] = {0x02, 1, 2, 3, 4, 5, 6};  // 3 literals, 2 present
  TgaFile file;
  file.bytes = bytes;
  file.size = sizeof bytes;
  file.pixelData = 0;
  file.descriptor = 0x20;
  std::uint8_t out[3 * 4] = {};
  EXPECT_FALSE(DecodeTgaRle24(file, 3, 1, out));
  file.pixelData = 1;
  EXPECT_TRUE(DecodeTgaRaw24(file, 2, 1, out));
  EXPECT_FALSE(DecodeTgaRaw24(file, 3, 1, out));
  EXPECT_FALSE(DecodeTgaRaw8(file, 1, 1, out));  // no colour map in 7 bytes
  file.pixelData = 100;                          // beyond the file
  EXPECT_FALSE(DecodeTgaRle32(file, 1, 1, out));
  EXPECT_FALSE(DecodeTgaRaw32(file, 1, 1, out));
}

TEST(TgaLoader, ANullHandleGivesNone) {
  std::uint32_t w = 0, h = 0, bits = 0;
  EXPECT_EQ(LoadTGA(nullptr, &w, &h, &bits, nullptr, 3), nullptr);
}
