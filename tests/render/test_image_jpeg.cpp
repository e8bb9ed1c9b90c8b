// JPEG loader: files written by libjpeg's own encoder (baseline and
// progressive), decoded through the file layer and compared with libjpeg's
// own decoding of the same bytes; grey and CMYK files, mask mode, cut and
// damaged files, and the stream over the file layer.
#include <cstddef>
#include <cstdio>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "render/image/ImageJPEG.h"
#include "tests/render/GifWriter.h"
#include "tests/render/ImageTestUtil.h"
#include "tests/render/JpegWriter.h"

using namespace imagetest;

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  int components = 3;
  Bytes samples;  // width x height x components, rows from the top
};

// A picture of flat 8 x 8 blocks of distinct colours (which survive JPEG
// coding almost unchanged) plus a gradient band.
Picture TestPicture(int width, int height, int components) {
  Picture p{width, height, components, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int block = (x / 8) + (y / 8) * 7;
      for (int c = 0; c < components; ++c) {
        const int v =
            y >= height - 8 ? (x * 255) / std::max(1, width - 1) : (block * (53 + 31 * c)) % 256;
        p.samples.push_back(static_cast<std::uint8_t>(v));
      }
    }
  }
  return p;
}

Bytes Encode(const Picture& p, bool progressive, int quality = 95, bool cmyk = false) {
  const J_COLOR_SPACE space = p.components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  return JpegFile(p.samples.data(), p.width, p.height, p.components, space, quality, progressive);
}

// libjpeg's own decoding of the bytes, as 0xFFRRGGBB.
std::vector<std::uint32_t> Reference(const Bytes& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<std::uint8_t> row(cinfo.output_width * 3);
  std::vector<std::uint32_t> out;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x)
      out.push_back(0xFF000000u | static_cast<std::uint32_t>(row[3 * x]) << 16 |
                    static_cast<std::uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

}  // namespace

TEST(JpegLoader, ColourFilesDecodeToBgrWithOpaqueAlpha) {
  const struct {
    const char* name;
    int width, height;
    bool progressive;
    int quality;
  } cases[] = {
      {"baseline", 40, 24, false, 95},          {"progressive", 40, 24, true, 95},
      {"odd size baseline", 37, 19, false, 80}, {"odd size progressive", 37, 19, true, 80},
      {"one pixel", 1, 1, false, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = TestPicture(c.width, c.height, 3);
    const Bytes file = Encode(picture, c.progressive, c.quality);
    const Decoded d = Decode(LoadJPEG, file, 0);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(d.height, static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(d.bits, 3u);
    EXPECT_EQ(d.pixels, Reference(file));
    // Inside a flat block the colour is the one written, give or take coding.
    if (c.width >= 16 && c.height >= 16) {
      const std::uint32_t px = d.At(11, 11);
      const std::uint8_t* s = picture.samples.data() + (11 * c.width + 11) * 3;
      EXPECT_NEAR(Channel(px, 16), s[0], 6);
      EXPECT_NEAR(Channel(px, 8), s[1], 6);
      EXPECT_NEAR(Channel(px, 0), s[2], 6);
      EXPECT_EQ(px >> 24, 0xFFu);
    }
  }
}

TEST(JpegLoader, OnlyThreeComponentFilesArePictures) {
  std::uint32_t expectedBits = 1;
  Decoded d = Decode(LoadJPEG, Encode(TestPicture(16, 16, 1), false), 0);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.bits, expectedBits);
  d = Decode(LoadJPEG, Encode(TestPicture(16, 16, 1), true), 0);
  EXPECT_FALSE(d.ok);
  expectedBits = 4;
  d = Decode(LoadJPEG, Encode(TestPicture(16, 16, 4), false, 90, true), 0);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.bits, expectedBits);
}

TEST(JpegLoader, MaskModeTakesOneDecodedComponentAsAlpha) {
  const Bytes file = Encode(TestPicture(16, 8, 3), false);
  const std::vector<std::uint32_t> colours = Reference(file);
  const struct {
    std::int32_t channel;
    int shift;  // of the component in 0xAARRGGBB
  } cases[] = {{0, 0}, {1, 8}, {2, 16}, {3, 0}, {-4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    std::vector<std::uint32_t> mask(16 * 8, 0x00ABCDEFu);
    ASSERT_TRUE(DecodeMask(LoadJPEG, file, 16, 8, mask, c.channel));
    for (std::size_t i = 0; i < mask.size(); ++i) {
      ASSERT_EQ(mask[i], 0x00ABCDEFu | static_cast<std::uint32_t>(Channel(colours[i], c.shift))
                                           << 24)
          << i;
    }
  }
  std::vector<std::uint32_t> mask(16 * 9, 0x12345678u);
  EXPECT_FALSE(DecodeMask(LoadJPEG, file, 16, 9, mask, 0));
  EXPECT_EQ(mask, std::vector<std::uint32_t>(mask.size(), 0x12345678u));
}

TEST(JpegLoader, CutFilesEndWithLibjpegsFillOrGiveNone) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes whole = Encode(TestPicture(48, 32, 3), progressive, 90);
    // Without its headers a file is nothing.
    for (std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{20}, std::size_t{100}})
      EXPECT_FALSE(Decode(LoadJPEG,
                          Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)))
                       .ok);
    // Cut inside the coded data of the last scan, the picture is whole with
    // what was there (a cut inside a later scan's tables is an error).
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < whole.size(); ++i)
      if (whole[i] == 0xFF && whole[i + 1] == 0xDA) lastScan = i;
    ASSERT_GT(lastScan, 0u);
    const std::size_t data = lastScan + 2 + (whole[lastScan + 2] << 8 | whole[lastScan + 3]);
    ASSERT_LT(data + 2, whole.size());
    const std::size_t middle = data + (whole.size() - 2 - data) / 2;
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(middle));
    const Decoded d = Decode(LoadJPEG, cut, 0);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels.size(), 48u * 32u);
    EXPECT_EQ(d.At(0, 0), Reference(whole)[0]);
    // Every cut: a whole picture or none.
    for (std::size_t length = 0; length < whole.size(); length += 7) {
      const Decoded part = Decode(
          LoadJPEG, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)), 0);
      if (part.ok) {
        ASSERT_EQ(part.pixels.size(), 48u * 32u) << length;
      }
    }
  }
}

TEST(JpegLoader, DamagedBytesAreSurvived) {
  const Bytes whole = Encode(TestPicture(24, 16, 3), true, 90);
  for (std::size_t at = 0; at < whole.size(); at += 3) {
    Bytes bad = whole;
    bad[at] ^= 0x5A;
    const Decoded d = Decode(LoadJPEG, bad, 0);
    if (d.ok) {
      ASSERT_EQ(d.pixels.size(), static_cast<std::size_t>(d.width) * d.height) << at;
    }
  }
  EXPECT_FALSE(Decode(LoadJPEG, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}).ok);
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(LoadJPEG(nullptr, &w, &h, nullptr, nullptr, 0), nullptr);
}

TEST(JpegStream, ReadsThroughTheFileLayerAndRemembersTheEnd) {
  jpeg_decoder_file_stream stream;
  std::uint8_t buffer[8] = {};
  bool eof = false;
  EXPECT_EQ(stream.Read(buffer, 8, &eof), -1);  // no handle
  EXPECT_TRUE(stream.Open(nullptr));

  FileHandle file = FileOpen(WriteTemp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ".jpg").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(stream.Open(file));
  EXPECT_EQ(stream.Read(buffer, 4, &eof), 4);
  EXPECT_FALSE(eof);
  EXPECT_EQ(buffer[3], 4);
  EXPECT_EQ(stream.Read(buffer, 8, &eof), 6);  // short: the end
  EXPECT_TRUE(eof);
  EXPECT_EQ(buffer[5], 10);
  eof = false;
  EXPECT_EQ(stream.Read(buffer, 8, &eof), 0);
  EXPECT_TRUE(eof);
  // Close clears the flags and leaves the handle open.
  stream.Close();
  EXPECT_EQ(FileSeek(file, 8, 0), 0);
  eof = false;
  EXPECT_EQ(stream.Read(buffer, 8, &eof), 2);
  EXPECT_TRUE(eof);
  EXPECT_EQ(FileClose(file), 0);
}

TEST(JpegLoader, AGifOfTheSameSizeBecomesTheAlphaOfAJpeg) {
  // The texture cache's use of the two loaders: the JPEG's colours, the red
  // of the GIF's colours as alpha, 0 where the GIF is transparent.
  const Bytes jpeg = Encode(TestPicture(4, 2, 3), false);
  imagetest::Gif gif;
  gif.screenWidth = 4;
  gif.screenHeight = 2;
  gif.global = {0x800000, 0x00FF00, 0x123456, 0xFF0000};
  gif.extensions = imagetest::TransparentIndex(2);
  gif.indexes = {0, 1, 2, 3, 3, 2, 1, 0};
  FileHandle file = FileOpen(WriteTemp(jpeg, ".jpg").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::uint32_t w = 0, h = 0, bits = 0;
  std::uint8_t* pixels = LoadJPEG(file, &w, &h, &bits, nullptr, 0);
  FileClose(file);
  ASSERT_NE(pixels, nullptr);
  file = FileOpen(WriteTemp(gif.File(), ".gif").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::uint32_t ignored = 0;
  EXPECT_EQ(LoadGIF(file, &w, &h, &ignored, pixels, 0), pixels);
  FileClose(file);
  const std::vector<std::uint32_t> colours = Reference(jpeg);
  const std::uint32_t alpha[] = {0x80, 0, 0, 0xFF, 0xFF, 0, 0, 0x80};
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint32_t expected =
        gif.indexes[i] == 2 ? 0 : (colours[i] & 0x00FFFFFFu) | alpha[i] << 24;
    EXPECT_EQ(Argb(pixels + 4 * i), expected) << i;
  }
  FreeImagePixels(pixels);
}
