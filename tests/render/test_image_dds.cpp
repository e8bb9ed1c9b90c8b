// DDS reader: the size from the header, the pixels as stored, the 1024 limit
// checked before anything is allocated, short files, and mask mode.
#include "render/image/ImageDDS.h"
#include "tests/render/ImageTestUtil.h"
#include "tests/render/TextureFixture.h"

namespace {

using texturetest::Dds;
using texturetest::Pattern;
using texturetest::Pixels;

// Builds DDS files in memory from a known pixel pattern, runs LoadDDS on them and compares the
// result with that pattern. Decode covers the mode where the loader returns a new picture, and
// DecodeMask the one where it fills a buffer of a given size. Failing cases change the header's
// size or cut the bytes, and must yield no picture or leave the mask untouched.
TEST(DdsLoader, PixelsComeAsStoredWithBits32) {
  const Pixels p = Pattern(3, 2, 0x40);
  const imagetest::Decoded d = imagetest::Decode(LoadDDS, Dds(3, 2, p));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  EXPECT_EQ(d.bits, 32u);
  EXPECT_EQ(d.pixels, p);
  // Bytes past the pixels are not read.
  imagetest::Bytes longer = Dds(3, 2, p);
  longer.insert(longer.end(), 40, 0xAB);
  EXPECT_EQ(imagetest::Decode(LoadDDS, longer).pixels, p);
}

TEST(DdsLoader, SizesAndLengthsTheFileCannotBackGiveNothing) {
  const Pixels p = Pattern(4, 4);
  const struct {
    const char* what;
    std::uint32_t w, h;
    // The header takes 128 bytes and 4 x 4 pixels of 4 bytes take 64, so a whole file is 192 bytes
    // and 191 is one short.
    std::size_t keep;  // bytes of the file kept
  } cases[] = {
      {"no header", 4, 4, 60},
      {"no pixels", 4, 4, 128},
      {"one byte short", 4, 4, 128 + 63},
      {"zero width", 0, 4, 128 + 64},
      {"zero height", 4, 0, 128 + 64},
      {"wider than 1024", 1025, 1, 128 + 64},
      {"taller than 1024", 1, 1025, 128 + 64},
      {"huge", 0xFFFFFFFFu, 0xFFFFFFFFu, 128 + 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Header sizes vary while the pixels stay 4 x 4. In the huge case, width x height x 4 wraps to
    // 4 in 32 bits, so a length check on that product alone would accept it.
    imagetest::Bytes file = Dds(c.w, c.h, p);
    file.resize(c.keep);
    EXPECT_FALSE(imagetest::Decode(LoadDDS, file).ok);
  }
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(LoadDDS(nullptr, &w, &h, nullptr, nullptr, 0), nullptr);
}

// The limit is inclusive: 1024 is accepted. Index 2047 is 1 x 1024 + 1023, the last pixel.
TEST(DdsLoader, TheLargestPictureLoads) {
  const imagetest::Decoded d = imagetest::Decode(LoadDDS, Dds(1024, 2, Pattern(1024, 2)));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.At(1023, 1), Pattern(1024, 2)[2047]);
}

// Here the mask takes over the stored pixels whole, all 32 bits. A mask of another size is refused
// before anything is written.
TEST(DdsLoader, MaskModeFillsAMaskOfTheSameSizeOnly) {
  const Pixels p = Pattern(2, 2, 0x33);
  std::vector<std::uint32_t> mask(4, 0x11111111u);
  EXPECT_TRUE(imagetest::DecodeMask(LoadDDS, Dds(2, 2, p), 2, 2, mask, 0));
  EXPECT_EQ(mask, p);
  std::vector<std::uint32_t> other(6, 0x11111111u);
  EXPECT_FALSE(imagetest::DecodeMask(LoadDDS, Dds(2, 2, p), 3, 2, other, 0));
  EXPECT_EQ(other, std::vector<std::uint32_t>(6, 0x11111111u));
  // A short file leaves the mask as it was.
  imagetest::Bytes cut = Dds(2, 2, p);
  // One missing byte is enough to refuse the file, and the mask must not be left partly filled.
  cut.pop_back();
  std::vector<std::uint32_t> kept(4, 5u);
  EXPECT_FALSE(imagetest::DecodeMask(LoadDDS, cut, 2, 2, kept, 0));
  EXPECT_EQ(kept, std::vector<std::uint32_t>(4, 5u));
}

}  // namespace
