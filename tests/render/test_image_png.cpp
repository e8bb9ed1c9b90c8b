// PNG loader: files written by libpng's own writer in every colour type and
// depth, transparency, gamma, interlacing, mask mode, and damaged files.
#include <png.h>

#include <cmath>

#include "render/image/ImagePNG.h"
#include "tests/render/ImageTestUtil.h"
#include "tests/render/PngWriter.h"

using namespace imagetest;

namespace {

// libpng's writer must work for every fixture.
Bytes Encode(const PngPicture& s) {
  Bytes out = PngFile(s);
  // ADD_FAILURE records the failure and lets the function go on to return the empty bytes. An
  // ASSERT macro would not compile in a function that returns a value.
  if (out.empty()) ADD_FAILURE() << "libpng could not write the fixture";
  return out;
}

// Builds an opaque 0xAARRGGBB pixel with v in all three colours: 0x80 gives 0xFF808080. v must
// stay within 0 to 255, since a larger value would spill into the next component.
std::uint32_t Grey(std::uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

// Entry i is the grey i * 0x010101, so entry 5 is 0x050505. Sixteen entries cover every index a
// 4-bit sample can hold.
std::vector<std::uint32_t> Ramp16() {
  std::vector<std::uint32_t> p;
  for (std::uint32_t i = 0; i < 16; ++i) p.push_back(i * 0x010101u);
  return p;
}

// An RGBA picture whose pixel (x, y) is (x, y, x + y, 255 - x).
PngPicture Rgba(int width, int height, bool interlaced = false) {
  PngPicture s;
  s.width = width;
  s.height = height;
  s.colourType = PNG_COLOR_TYPE_RGBA;
  s.interlaced = interlaced;
  // RgbaAt repeats this formula for the expected side, so the two must change together. The casts
  // wrap at 256 here but not there, so they agree only while x, y and x + y stay at or below 255.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s.rows.insert(s.rows.end(),
                    {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                     static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x)});
    }
  }
  return s;
}

// Gives the 0xAARRGGBB value expected for pixel (x, y) of Rgba: (2, 1) gives 0xFD020103.
std::uint32_t RgbaAt(int x, int y) {
  return static_cast<std::uint32_t>(255 - x) << 24 | static_cast<std::uint32_t>(x) << 16 |
         static_cast<std::uint32_t>(y) << 8 | static_cast<std::uint32_t>(x + y);
}

// The rows hold samples as a PNG stores them: those of less than 8 bits are packed from the high
// bits down, and 16-bit samples take two bytes, high byte first.
PngPicture Pic(int width, int height, int depth, int colourType, Bytes rows) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.depth = depth;
  p.colourType = colourType;
  p.rows = std::move(rows);
  return p;
}

// Palette colours are 0xRRGGBB. The alpha list may be shorter than the palette; entries past its
// end are opaque, as the PNG format has it.
PngPicture Paletted(PngPicture p, std::vector<std::uint32_t> palette, Bytes alpha = {}) {
  p.palette = std::move(palette);
  p.paletteAlpha = std::move(alpha);
  return p;
}

// A tRNS colour key: a grey value, or an RGB value (none: 0xFFFFFFFF).
PngPicture Keyed(PngPicture p, int grey, std::uint32_t rgb) {
  // Callers pass -1 as the grey key when the picture is RGB, and 0xFFFFFFFF as the RGB key when it
  // is grey.
  p.transparentGrey = grey;
  p.transparentRgb = rgb;
  return p;
}

}  // namespace

// Grey samples below 8 bits are stretched to the full range: 0x1B is 00 01 10 11, giving 0, 85,
// 170 and 255, and 0x3C is 3 and 12, times 17, giving 51 and 204. Palette indexes are not
// stretched: 0xE0 at 2 bits picks entries 3 and 2. The low byte of a 16-bit sample is dropped, not
// rounded in: 0x1299 must give 0x12, where scaling to the nearest value would give 0x13.
TEST(PngLoader, EveryColourTypeAndDepthComesOutAsBgra) {
  const std::uint32_t none = 0xFFFFFFFFu;
  const struct {
    const char* name;
    PngPicture picture;
    // A pixel that matches a tRNS key keeps its colour and only its alpha becomes 0, hence
    // 0x00070707 rather than 0.
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"rgb 8",
       Pic(2, 1, 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}),
       {0xFF0A141Eu, 0xFF28323Cu}},
      {"rgb 16 (high bytes)",
       Pic(1, 1, 16, PNG_COLOR_TYPE_RGB, {0x12, 0x99, 0x34, 0x99, 0x56, 0x99}),
       {0xFF123456u}},
      {"rgba 8",
       Pic(2, 1, 8, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}),
       {0x04010203u, 0x08050607u}},
      {"rgba 16",
       Pic(1, 1, 16, PNG_COLOR_TYPE_RGBA, {0xAA, 0, 0xBB, 0, 0xCC, 0, 0x80, 0}),
       {0x80AABBCCu}},
      {"grey 1",
       Pic(8, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA5}),
       {Grey(255), Grey(0), Grey(255), Grey(0), Grey(0), Grey(255), Grey(0), Grey(255)}},
      {"grey 2",
       Pic(4, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B}),
       {Grey(0), Grey(85), Grey(170), Grey(255)}},
      {"grey 4", Pic(2, 1, 4, PNG_COLOR_TYPE_GRAY, {0x3C}), {Grey(51), Grey(204)}},
      {"grey 8", Pic(2, 1, 8, PNG_COLOR_TYPE_GRAY, {0x80, 0x07}), {Grey(0x80), Grey(0x07)}},
      {"grey 16", Pic(1, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34}), {Grey(0x12)}},
      {"grey alpha 8", Pic(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x90}), {0x90404040u}},
      {"grey alpha 16",
       Pic(1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 1, 0x90, 2}),
       {0x90404040u}},
      {"grey 8 with tRNS",
       Keyed(Pic(2, 1, 8, PNG_COLOR_TYPE_GRAY, {0x80, 0x07}), 0x07, none),
       {Grey(0x80), 0x00070707u}},
      {"rgb 8 with tRNS",
       Keyed(Pic(2, 1, 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}), -1, 0x0A141Eu),
       {0x000A141Eu, 0xFF28323Cu}},
      {"palette 8 with tRNS",
       Paletted(Pic(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2}), {0x112233, 0x445566, 0x778899},
                {0, 128}),
       {0x00112233u, 0x80445566u, 0xFF778899u}},
      {"palette 1",
       Paletted(Pic(3, 1, 1, PNG_COLOR_TYPE_PALETTE, {0x40}), {0x000000, 0xFFFFFF}),
       {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
      {"palette 2",
       Paletted(Pic(2, 1, 2, PNG_COLOR_TYPE_PALETTE, {0xE0}),
                {0x010203, 0x040506, 0x070809, 0x0A0B0C}),
       {0xFF0A0B0Cu, 0xFF070809u}},
      {"palette 4",
       Paletted(Pic(2, 1, 4, PNG_COLOR_TYPE_PALETTE, {0x5F}), Ramp16()),
       {0xFF050505u, 0xFF0F0F0Fu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(LoadPNG, Encode(c.picture));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, static_cast<std::uint32_t>(c.picture.width));
    EXPECT_EQ(d.height, static_cast<std::uint32_t>(c.picture.height));
    // Grey, RGB and palette files are widened too, so the depth reported is that of the output,
    // not of the file.
    EXPECT_EQ(d.bits, 32u);
    EXPECT_EQ(d.pixels, c.expected);
  }
}

// The plain picture is the control for the interlaced one. Neither 13 nor 11 is a multiple of 8,
// so the 8 x 8 blocks of Adam7 are cut off at the right and bottom edges.
TEST(PngLoader, InterlacedPicturesComeOutWhole) {
  for (bool interlaced : {false, true}) {
    const Decoded d = Decode(LoadPNG, Encode(Rgba(13, 11, interlaced)));
    ASSERT_TRUE(d.ok);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(d.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), RgbaAt(x, y))
            << interlaced << " " << x << "," << y;
  }
}

// A gamma of 0.45455 times 2.2 is about 1, so the sample stays 128. A gamma of 1.0 brightens it:
// 128 / 255 to the power 1 / 2.2 is about 0.731, which gives 186.
TEST(PngLoader, FileGammaIsCorrectedForADisplayOf22) {
  const struct {
    const char* name;
    double gamma;
    std::uint32_t expected;
  } cases[] = {
      {"no gAMA", 0, 128},
      {"gAMA 1/2.2", 0.45455, 128},
      // Linear samples shown on a 2.2 display: 255 * (128 / 255)^(1 / 2.2).
      {"gAMA 1.0", 1.0,
       static_cast<std::uint32_t>(std::lround(255 * std::pow(128 / 255.0, 1 / 2.2)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PngPicture s;
    s.width = 1;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.gamma = c.gamma;
    s.rows = {128};
    const Decoded d = Decode(LoadPNG, Encode(s));
    ASSERT_TRUE(d.ok);
    // The picture is grey, so the blue byte speaks for all three colours. The margin of one step
    // leaves room for rounding in the correction.
    EXPECT_NEAR(static_cast<double>(d.At(0, 0) & 0xFF), c.expected, 1.0);
  }
}

TEST(PngLoader, MaskModeTakesOneComponentOfRgbaAsAlpha) {
  const Bytes rgba = Encode(Rgba(3, 2));
  PngPicture rgbSpec;
  rgbSpec.width = 1;
  rgbSpec.height = 1;
  // Colour type and depth stay at the defaults of PngPicture; these three bytes must come out as
  // the one pixel 0xFF0A141E used below.
  rgbSpec.rows = {10, 20, 30};
  const Bytes rgb = Encode(rgbSpec);
  const struct {
    const char* name;
    const Bytes* file;
    std::uint32_t width, height;
    std::int32_t channel;
    int shift;  // of the component in 0xAARRGGBB; -1: 255
  } cases[] = {
      {"red", &rgba, 3, 2, 0, 16},
      {"green", &rgba, 3, 2, 1, 8},
      {"blue", &rgba, 3, 2, 2, 0},
      {"alpha", &rgba, 3, 2, 3, 24},
      {"9 counts as 3", &rgba, 3, 2, 9, 24},
      {"-1 counts as 3", &rgba, 3, 2, -1, 24},
      {"alpha of a picture without alpha", &rgb, 1, 1, 3, -1},
      {"red of a picture without alpha", &rgb, 1, 1, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill has alpha 0 and a pattern in the colour bits, so a loader that touches anything but
    // the alpha byte is caught.
    std::vector<std::uint32_t> mask(c.width * c.height, 0x00C0FFEEu);
    ASSERT_TRUE(DecodeMask(LoadPNG, *c.file, c.width, c.height, mask, c.channel));
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint32_t source =
            c.file == &rgba ? RgbaAt(static_cast<int>(x), static_cast<int>(y)) : 0xFF0A141Eu;
        // For green at (2, 1) the source is 0xFD020103, the component is 1 and the mask pixel must
        // become 0x01C0FFEE.
        const std::uint32_t alpha = c.shift < 0 ? 255 : (source >> c.shift) & 0xFF;
        EXPECT_EQ(mask[y * c.width + x], 0x00C0FFEEu | alpha << 24);
      }
    }
  }
  // A mask of another size is left as it was.
  for (auto size : {std::pair<std::uint32_t, std::uint32_t>{2, 2}, {3, 3}}) {
    // The file is 3 x 2, so the first size has the wrong width and the second the wrong height.
    std::vector<std::uint32_t> mask(size.first * size.second, 0x0BADF00Du);
    EXPECT_FALSE(DecodeMask(LoadPNG, rgba, size.first, size.second, mask, 3));
    EXPECT_EQ(mask, std::vector<std::uint32_t>(mask.size(), 0x0BADF00Du));
  }
}

TEST(PngLoader, SignaturesCutsAndDamageGiveNoneWithoutACrash) {
  const Bytes whole = Encode(Rgba(9, 7, true));
  ASSERT_TRUE(Decode(LoadPNG, whole).ok);
  // Each proper prefix must fail, even one that lacks just the last byte of the closing chunk, so
  // rows already decoded do not make a picture on their own.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Decoded d =
        Decode(LoadPNG, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_FALSE(d.ok) << length;
  }
  // A changed byte need not make the file unreadable, so success is allowed here; the pixel count
  // must then match the size reported.
  for (std::size_t at = 0; at < whole.size(); ++at) {
    Bytes bad = whole;
    bad[at] ^= 0x21;
    const Decoded d = Decode(LoadPNG, bad);
    if (d.ok) {
      ASSERT_EQ(d.pixels.size(), static_cast<std::size_t>(d.width) * d.height) << at;
    }
  }
  Bytes wrongSignature = whole;
  wrongSignature[1] = 'Q';
  EXPECT_FALSE(Decode(LoadPNG, wrongSignature).ok);
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(LoadPNG(nullptr, &w, &h, nullptr, nullptr, 3), nullptr);
}

TEST(PngLoader, PicturesBeyondTheSizeLimitAreRefusedBeforeDecoding) {
  // A valid header of kMaxImageSide + 1 columns and a single row; the data
  // are never needed.
  PngPicture s;
  s.width = static_cast<int>(kMaxImageSide) + 1;
  s.height = 1;
  s.colourType = PNG_COLOR_TYPE_GRAY;
  s.rows.assign(static_cast<std::size_t>(s.width), 0);
  EXPECT_FALSE(Decode(LoadPNG, Encode(s)).ok);
  // The limit itself is inclusive. Reading the last column shows that the widest row is decoded to
  // its end.
  s.width = static_cast<int>(kMaxImageSide);
  s.rows.assign(static_cast<std::size_t>(s.width), 9);
  const Decoded d = Decode(LoadPNG, Encode(s));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.At(kMaxImageSide - 1, 0), Grey(9));
}
