// GIF loader: signatures, LZW round trips, interlace order, transparency,
// mask mode and the malformed files the decoder must survive.
#include <random>

#include "render/image/ImageGIF.h"
#include "tests/render/GifWriter.h"
#include "tests/render/ImageTestUtil.h"

using namespace imagetest;

namespace {

// Describes GIF files as Gif values, has File write them out as bytes, and decodes those with
// LoadGIF to compare against colours looked up directly in the palette. Small and Ramp supply
// pictures and palettes, and Expected turns indexes into the pixels a correct decode gives. Tests
// that need data the writer would not produce put raw codes in lzw or raw bytes in extensions, or
// cut and alter the finished file. Most pictures use this four-colour table, whose entries differ
// in each channel.
const std::vector<std::uint32_t> kFour = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

// Red equals the index, so up to 256 entries stay distinct. Entry 40 has red 40, green 215 and
// blue 280 & 255 = 24, giving 0x28D718.
std::vector<std::uint32_t> Ramp(int entries) {
  std::vector<std::uint32_t> table(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i)
    table[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i) << 16 |
                                         static_cast<std::uint32_t>(255 - i) << 8 |
                                         static_cast<std::uint32_t>(i * 7 & 255);
  return table;
}

// Leaves the image's own size unset, and callers that want it to differ from the screen set it
// afterwards. Indexes should stay below 4 to have a colour in the table.
Gif Small(int width, int height, Bytes indexes) {
  Gif g;
  g.screenWidth = width;
  g.screenHeight = height;
  g.global = kFour;
  g.indexes = std::move(indexes);
  return g;
}

// Looks indexes up without a bounds check, so each must lie inside the table. Transparent or
// out-of-table indexes are therefore spelled out by hand in their tests.
std::vector<std::uint32_t> Expected(const std::vector<std::uint32_t>& table, const Bytes& indexes) {
  std::vector<std::uint32_t> out;
  for (std::uint8_t i : indexes) out.push_back(0xFF000000u | table[i]);
  return out;
}

}  // namespace

TEST(GifLoader, SignaturesOf87aAnd89aOnly) {
  const struct {
    const char* signature;
    bool ok;
  } cases[] = {
      {"GIF87a", true},  {"GIF89a", true},  {"GIF89b", true},  // the sixth byte is not read
      {"GIF88a", false}, {"GIF90a", false}, {"gif89a", false}, {"PNG89a", false}};
  for (const auto& c : cases) {
    Gif g = Small(2, 1, {0, 1});
    g.signature = c.signature;
    const Decoded d = Decode(LoadGIF, g.File());
    EXPECT_EQ(d.ok, c.ok) << c.signature;
    if (d.ok) {
      EXPECT_EQ(d.pixels, Expected(kFour, {0, 1}));
    }
  }
}

TEST(GifLoader, DecodesThePaletteColoursOpaqueAndWritesNoBits) {
  const Decoded d = Decode(LoadGIF, Small(2, 2, {0, 1, 2, 3}).File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 2u);
  EXPECT_EQ(d.height, 2u);
  // The marker is still there after a successful decode, which shows that the loader leaves the
  // bit count alone.
  EXPECT_EQ(d.bits, 0xDEADBEEFu);
  EXPECT_EQ(d.pixels,
            (std::vector<std::uint32_t>{0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}));
}

TEST(GifLoader, LzwRoundTrips) {
  // A fixed seed makes the noise the same on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const struct {
    const char* name;
    int width, height, minCodeSize, colours;
    // With deferredClear the writer sends no clear code when the table is full, so the decoder has
    // to stop adding entries and go on with the full table at 12-bit codes.
    bool noise, deferredClear;
  } cases[] = {
      {"flat run (long strings, KwKwK)", 120, 90, 2, 4, false, false},
      {"noise over 4 colours", 64, 64, 2, 4, true, false},
      {"noise over 256 colours (table clears)", 200, 60, 8, 256, true, false},
      {"noise over 16 colours, no clear when full", 180, 80, 4, 16, true, true},
      {"noise over 256 colours, no clear when full", 150, 70, 8, 256, true, true},
      {"two colours at code size 2", 33, 17, 2, 2, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gif g;
    g.screenWidth = c.width;
    g.screenHeight = c.height;
    g.global = Ramp(c.colours);
    g.minCodeSize = c.minCodeSize;
    g.deferredClear = c.deferredClear;
    for (int i = 0; i < c.width * c.height; ++i) {
      // Without noise the index changes every 1000 pixels: 0 to 999 give 0, the next thousand 1,
      // and 4000 starts again at 0. Such runs build long strings and codes used as soon as they
      // are defined.
      const int v = c.noise ? static_cast<int>(random() % static_cast<unsigned>(c.colours))
                            : (i / 1000) % c.colours;
      g.indexes.push_back(static_cast<std::uint8_t>(v));
    }
    const Decoded d = Decode(LoadGIF, g.File());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, Expected(g.global, g.indexes));
  }
}

TEST(GifLoader, HandMadeCodesWithAStringOfTheCodeBeingDefined) {
  // Minimum code size 2: clear 4, then 1, 6 (= 1 1, defined by this very
  // code), 7 (= 1 1 1), end; the code size steps from 3 to 4 bits at 8.
  BitWriter w;
  w.Put(4, 3);
  w.Put(1, 3);
  // After the clear the first free code is 6, so the decoder meets 6 before it has an entry for
  // it, and must build it from the previous string plus that string's first index.
  w.Put(6, 3);
  w.Put(7, 3);
  // Defining 7 makes 8 the next free code, which needs 4 bits, so the end code 5 is written at the
  // new width. Reading it at 3 bits would miss the end.
  w.Put(5, 4);
  // No indexes are given, as the hand-made codes supply the data: 1 + 2 + 3 pixels fill the 6 x 1
  // image.
  Gif g = Small(6, 1, {});
  g.lzw = w.Finish();
  const Decoded d = Decode(LoadGIF, g.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, std::vector<std::uint32_t>(6, 0xFF405060u));
}

// The passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2. At height 10 this gives 0 8,
// then 4, then 2 6, then 1 3 5 7 9. Low heights leave some passes empty, and the decoder has to
// skip those without losing a stored row.
TEST(GifLoader, InterlacedRowsComeInTheFourPassOrder) {
  const struct {
    int height;
    std::vector<int> stored;  // row written by each stored row, in order
  } cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {5, {0, 4, 2, 1, 3}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Gif g;
    g.screenWidth = 2;
    g.screenHeight = c.height;
    g.global = Ramp(32);
    g.minCodeSize = 5;
    g.interlaced = true;
    // Each stored row is filled with the number of the row it belongs to, so after decoding row y
    // must show palette entry y.
    for (int row : c.stored) {
      g.indexes.push_back(static_cast<std::uint8_t>(row));
      g.indexes.push_back(static_cast<std::uint8_t>(row));
    }
    const Decoded d = Decode(LoadGIF, g.File());
    ASSERT_TRUE(d.ok);
    for (int y = 0; y < c.height; ++y) {
      EXPECT_EQ(d.At(0, static_cast<std::uint32_t>(y)),
                0xFF000000u | g.global[static_cast<std::size_t>(y)]);
      EXPECT_EQ(d.At(1, static_cast<std::uint32_t>(y)),
                0xFF000000u | g.global[static_cast<std::size_t>(y)]);
    }
  }
}

// A transparent pixel is 0 in all four channels, not just in alpha; the palette colour is dropped.
TEST(GifLoader, TheTransparentIndexGivesZeroPixels) {
  Gif g = Small(2, 2, {0, 1, 1, 2});
  g.extensions = TransparentIndex(1);
  Decoded d = Decode(LoadGIF, g.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xFF102030u, 0, 0, 0xFF708090u}));

  // Bit 0 clear names no transparency; comments and application blocks are
  // skipped; a block too short to hold an index is ignored.
  const struct {
    const char* name;
    Bytes extensions;
    // The value expected of the pixel at (1, 0), which has index 1: 0 if the blocks make index 1
    // transparent, else its palette colour. In the case with two sub-blocks the first names index
    // 2 and the second index 1, and the second wins.
    std::uint32_t second;
  } cases[] = {
      {"flag clear", {'!', 0xF9, 4, 0x00, 0, 0, 1, 0}, 0xFF405060u},
      {"comment then control", Bytes{'!', 0xFE, 3, 'a', 'b', 'c', 0, '!', 0xF9, 4, 1, 0, 0, 1, 0},
       0},
      {"application block", {'!', 0xFF, 2, 'x', 'y', 1, 'z', 0}, 0xFF405060u},
      {"short control block", {'!', 0xF9, 2, 0x01, 1, 0}, 0xFF405060u},
      {"last sub-block decides", {'!', 0xF9, 4, 1, 0, 0, 2, 4, 1, 0, 0, 1, 0}, 0},
      {"stray bytes before the image", {0x00, 0x17, '!', 0xF9, 4, 1, 0, 0, 1, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.extensions = c.extensions;
    d = Decode(LoadGIF, g.File());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.At(1, 0), c.second);
    EXPECT_EQ(d.At(0, 0), 0xFF102030u);
  }
}

TEST(GifLoader, DataThatStopInTheMiddleStillYieldTheRowsDecoded) {
  Gif g;
  g.screenWidth = 4;
  g.screenHeight = 3;
  g.global = Ramp(16);
  g.minCodeSize = 4;
  g.indexes = {1, 2, 3, 4, 5, 6};
  // Six pixels, then the end code: rows 0 and half of row 1.
  Decoded d = Decode(LoadGIF, g.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.At(3, 0), 0xFF000000u | g.global[4]);
  EXPECT_EQ(d.At(1, 1), 0xFF000000u | g.global[6]);
  // Pixels the data never reached are 0, so they can be told from decoded ones, which are opaque.
  EXPECT_EQ(d.At(2, 1), 0u);
  EXPECT_EQ(d.At(3, 2), 0u);

  // Cut inside the sub-blocks, without a terminator or trailer.
  g.indexes.assign(12, 3);
  Bytes file = g.File();
  // Losing the last four bytes takes away the end of the file, yet the loader must still return a
  // picture of full size with its first pixel decoded.
  file.resize(file.size() - 4);
  d = Decode(LoadGIF, file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 4u);
  EXPECT_EQ(d.At(0, 0), 0xFF000000u | g.global[3]);
}

// Channels 0, 1 and 2 pick red, green and blue of the palette colour, and other values give alpha
// 0. The mask keeps its own colour: channel 1 turns 0xFF112233 into 0x20112233. Where the GIF is
// transparent the whole mask pixel becomes 0, colour included.
TEST(GifLoader, MaskModeTakesOneColourComponentAsAlpha) {
  // Palette colours 0x102030 and 0x405060; index 2 transparent.
  Gif g = Small(3, 1, {0, 1, 2});
  g.extensions = TransparentIndex(2);
  const struct {
    std::int32_t channel;
    std::uint8_t first, second;
  } cases[] = {{0, 0x10, 0x40}, {1, 0x20, 0x50}, {2, 0x30, 0x60}, {3, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    std::vector<std::uint32_t> mask = {0xFF112233u, 0xFF445566u, 0xFF778899u};
    ASSERT_TRUE(DecodeMask(LoadGIF, g.File(), 3, 1, mask, c.channel));
    EXPECT_EQ(mask[0], 0x00112233u | static_cast<std::uint32_t>(c.first) << 24);
    EXPECT_EQ(mask[1], 0x00445566u | static_cast<std::uint32_t>(c.second) << 24);
    EXPECT_EQ(mask[2], 0u);
  }
  // One mask too narrow and one too tall; both are refused with the mask unchanged.
  for (auto size : {std::pair<std::uint32_t, std::uint32_t>{2, 1}, {3, 2}}) {
    std::vector<std::uint32_t> mask(size.first * size.second, 0xFF123456u);
    EXPECT_FALSE(DecodeMask(LoadGIF, g.File(), size.first, size.second, mask, 0));
    EXPECT_EQ(mask, std::vector<std::uint32_t>(mask.size(), 0xFF123456u));
  }
}

// Screen pixels outside the image are 0, and image pixels outside the screen are dropped.
TEST(GifLoader, ImagesOfAnotherSizeThanTheScreenSitAtTheTopLeft) {
  // A 2 x 2 image on a 3 x 3 screen, and a 4 x 3 image on a 2 x 2 screen.
  Gif small = Small(3, 3, {0, 1, 2, 3});
  small.imageWidth = 2;
  small.imageHeight = 2;
  Decoded d = Decode(LoadGIF, small.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xFF102030u, 0xFF405060u, 0, 0xFF708090u,
                                                  0xFFA0B0C0u, 0, 0, 0, 0}));

  // Rows are 4 indexes long in the data though 2 are visible. The decoder has to consume the
  // hidden ones as well, or row 1 would start with index 2 instead of the fifth index, 1.
  Gif large = Small(2, 2, {0, 1, 2, 3, 1, 1, 1, 1, 3, 3, 3, 3});
  large.imageWidth = 4;
  large.imageHeight = 3;
  d = Decode(LoadGIF, large.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 2u);
  EXPECT_EQ(d.height, 2u);
  EXPECT_EQ(d.pixels,
            (std::vector<std::uint32_t>{0xFF102030u, 0xFF405060u, 0xFF405060u, 0xFF405060u}));
}

TEST(GifLoader, LocalTablesAndIndexesBeyondTheTable) {
  Gif g = Small(2, 1, {0, 1});
  // The global table is still in the file, so these colours show that the local one takes
  // precedence.
  g.local = {0x0000FF, 0x00FF00};
  Decoded d = Decode(LoadGIF, g.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xFF0000FFu, 0xFF00FF00u}));

  // Index 3 of a two-entry table is opaque black.
  g.minCodeSize = 2;
  g.indexes = {1, 3};
  d = Decode(LoadGIF, g.File());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<std::uint32_t>{0xFF00FF00u, 0xFF000000u}));
}

TEST(GifLoader, MalformedFilesGiveNone) {
  const Gif good = Small(2, 2, {0, 1, 2, 3});
  // The unchanged file must load first; otherwise the failures below would not show that the
  // changes caused them.
  ASSERT_TRUE(Decode(LoadGIF, good.File()).ok);
  // Applies one change to a copy of the good file, so the cases stay independent.
  auto with = [&](auto change) {
    Gif g = good;
    change(g);
    return g.File();
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"zero screen width", with([](Gif& g) {
         // The image width is given explicitly, so that only the screen size is wrong.
         g.screenWidth = 0;
         g.imageWidth = 2;
       })},
      {"negative screen height", with([](Gif& g) {
         g.screenHeight = -2;
         g.imageHeight = 2;
       })},
      {"screen beyond the size limit", with([](Gif& g) {
         g.screenWidth = 30000;
         g.imageWidth = 2;
       })},
      {"zero image width", with([](Gif& g) { g.imageWidth = 0; })},
      {"negative image height", with([](Gif& g) { g.imageHeight = -2; })},
      {"no colour table", with([](Gif& g) { g.global.clear(); })},
      {"minimum code size 12", with([](Gif& g) {
         // Codes start one bit wider than the minimum size, so 12 would need 13 bits, beyond the
         // 12 that GIF allows. The raw bytes stand in for data that could not be coded this way.
         g.minCodeSize = 12;
         g.lzw = {0, 0, 0};
       })},
      {"trailer before the image", Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, ';'}},
      {"end before the image", Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode(LoadGIF, c.file).ok) << c.name;
}

// Success or refusal is both accepted for damaged input; what must hold is that the decoder
// returns, and that any picture has as many pixels as its size says.
TEST(GifLoader, EveryCutAndEveryFlippedByteIsSurvived) {
  Gif g;
  g.screenWidth = 9;
  g.screenHeight = 7;
  g.global = Ramp(8);
  g.minCodeSize = 3;
  g.interlaced = true;
  g.extensions = TransparentIndex(5);
  for (int i = 0; i < 63; ++i) g.indexes.push_back(static_cast<std::uint8_t>((i * 5 + i / 9) % 8));
  const Bytes whole = g.File();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Decoded d =
        Decode(LoadGIF, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    if (d.ok) {
      // A cut removes bytes without altering the size fields, so a picture that loads is still 9 x
      // 7 = 63 pixels.
      ASSERT_EQ(d.pixels.size(), 63u) << length;
    }
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    // Flips the lowest bit, the highest bit and then all bits of each byte, which reaches sizes,
    // flags, block lengths and codes alike.
    for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = whole;
      bad[at] ^= flip;
      const Decoded d = Decode(LoadGIF, bad);
      if (d.ok) {
        // A flipped byte may change the size itself, so the count is checked against the reported
        // size and not against 63.
        ASSERT_EQ(d.pixels.size(), static_cast<std::size_t>(d.width) * d.height);
      }
    }
  }
}

// The first byte states a length and the return value is the number of bytes that followed. A
// block claiming 5 with 2 left returns 2, while an empty file and a zero-length block both return
// 0.
TEST(GifLoader, SubBlocksReportWhatTheFileHeld) {
  const struct {
    Bytes file;
    std::int32_t expected;
  } cases[] = {{{}, 0}, {{0}, 0}, {{3, 'a', 'b', 'c'}, 3}, {{5, 'a', 'b'}, 2}};
  for (const auto& c : cases) {
    FileHandle f = FileOpen(WriteTemp(c.file, ".bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A length byte can ask for at most 255 bytes, so 256 holds any sub-block.
    std::uint8_t buffer[256];
    EXPECT_EQ(ReadGifSubBlock(f, buffer), c.expected);
    FileClose(f);
  }
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(LoadGIF(nullptr, &w, &h, nullptr, nullptr, 0), nullptr);
}
