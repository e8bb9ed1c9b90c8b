// The box resampling filter: its weights when halving and when reducing by
// two thirds, transparent black outside the source, a destination written
// over its whole size, the channel clamp, and ResampleTexture over textures.
#include "render/image/GfxFilter.h"
#include "tests/render/TextureFixture.h"

using namespace texturetest;

namespace {

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// One channel of every pixel.
std::vector<int> Channel(const Pixels& p, int shift) {
  std::vector<int> out;
  for (std::uint32_t v : p) out.push_back(static_cast<int>((v >> shift) & 0xFF));
  return out;
}

// Runs the box filter from a source of sw x sh pixels (rectangle of the
// given extent) onto a destination of dw x dh pixels (rectangle likewise).
Pixels Resample(Pixels source, int sw, int sh, float srcW, float srcH, int dw, int dh, float dstW,
                float dstH) {
  Pixels dest(static_cast<std::size_t>(dw) * dh, 0xDEADBEEFu);
  Gfx::SquareFilter f;
  f.SetSource(source.data(), math::rect(0, 0, srcW, srcH), math::vector2(sw, sh));
  f.SetDest(dest.data(), math::rect(0, 0, dstW, dstH), math::vector2(dw, dh));
  f.Apply();
  return dest;
}

TEST(BoxFilter, HalvingAveragesEachTwoByTwoBlock) {
  Pixels src(16);
  for (int i = 0; i < 16; ++i) src[i] = Argb(255, 16 * i, 4 * i, 255 - 8 * i);
  const Pixels out = Resample(src, 4, 4, 4, 4, 2, 2, 2, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const int i = 2 * y * 4 + 2 * x;
      for (int shift : {0, 8, 16, 24}) {
        const std::vector<int> block = Channel({src[i], src[i + 1], src[i + 4], src[i + 5]}, shift);
        const double mean = (block[0] + block[1] + block[2] + block[3]) / 4.0;
        EXPECT_NEAR(Channel({out[y * 2 + x]}, shift)[0], mean, 1.0) << shift;
      }
    }
  }
}

TEST(BoxFilter, ColumnWeightsFollowTheCoveredFractions) {
  // Three columns onto two (scale 2/3): pixel 0 covers 0 to 1.5, pixel 1
  // covers 1.5 to 3. One source column lit at a time shows its weight.
  const struct {
    int lit;
    double weight0, weight1;
  } cases[] = {{0, 2.0 / 3, 0}, {1, 0.5 * 2 / 3, 0.5 * 2 / 3}, {2, 0, 2.0 / 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lit);
    Pixels src(3, 0);
    src[c.lit] = Argb(240, 240, 240, 240);
    const Pixels out = Resample(src, 3, 1, 3, 1, 2, 1, 2, 1);
    EXPECT_NEAR(Channel(out, 16)[0], 240 * c.weight0, 1.0);
    EXPECT_NEAR(Channel(out, 16)[1], 240 * c.weight1, 1.0);
    EXPECT_NEAR(Channel(out, 24)[0], 240 * c.weight0, 1.0);
  }
  // Rows weigh the same way.
  Pixels column = {0, Argb(0, 0, 90, 0), 0};
  const Pixels rows = Resample(column, 1, 3, 1, 3, 1, 2, 1, 2);
  EXPECT_NEAR(Channel(rows, 8)[0], 30.0, 1.0);
  EXPECT_NEAR(Channel(rows, 8)[1], 30.0, 1.0);
}

TEST(BoxFilter, EqualSizesCopyAndLargerOnesRepeat) {
  const Pixels src = Pattern(5, 3, 0x7F);
  EXPECT_EQ(Resample(src, 5, 3, 5, 3, 5, 3, 5, 3), src);
  // Doubling: every source pixel becomes a 2 x 2 block.
  const Pixels two = {Argb(10, 20, 30, 40), Argb(50, 60, 70, 80)};
  const Pixels out = Resample(two, 2, 1, 2, 1, 4, 2, 4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(Near(out[y * 4 + x], two[x / 2], 1)) << x << "," << y;
}

TEST(BoxFilter, OutsideTheSourceIsTransparentBlackAndTheWholeDestinationIsWritten) {
  const Pixels src(4, Argb(255, 200, 100, 50));
  // The 2 x 2 source halved onto 1 x 1, in a destination of 3 x 2: areas
  // beyond the source read transparent black.
  const Pixels out = Resample(src, 2, 2, 2, 2, 3, 2, 1, 1);
  EXPECT_TRUE(Near(out[0], Argb(255, 200, 100, 50), 1));
  for (int i = 1; i < 6; ++i) EXPECT_EQ(out[i], 0u) << i;
}

TEST(BoxFilter, ReadAndWriteKeepToTheirSizes) {
  Pixels src = {Argb(1, 2, 3, 4)}, dest(2, 7);
  Gfx::SquareFilter f;
  f.SetSource(src.data(), math::rect(0, 0, 1, 1), math::vector2(1, 1));
  f.SetDest(dest.data(), math::rect(0, 0, 2, 1), math::vector2(2, 1));
  const Gfx::Filter::Color in = f.ReadPixel(0, 0);
  EXPECT_EQ(in.a, 1.0f);
  EXPECT_EQ(in.r, 2.0f);
  EXPECT_EQ(in.g, 3.0f);
  EXPECT_EQ(in.b, 4.0f);
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    const Gfx::Filter::Color c = f.ReadPixel(x, y);
    EXPECT_EQ(c.a + c.r + c.g + c.b, 0.0f) << x << "," << y;
  }
  Gfx::Filter::Color c;
  c.a = 300.0f;
  c.r = -5.0f;
  c.g = 128.7f;
  c.b = 0.5f;
  f.WritePixel(1, 0, c);
  EXPECT_EQ(dest[1], Argb(255, 0, 128, 0));
  f.WritePixel(2, 0, c);
  f.WritePixel(0, 1, c);
  f.WritePixel(-1, 0, c);
  EXPECT_EQ(dest[0], 7u);
}

TEST(BoxFilter, ARectangleWithoutExtentWritesNothing) {
  const Pixels src(4, Argb(255, 1, 2, 3));
  const Pixels flat = Resample(src, 2, 2, 2, 2, 2, 2, 0, 2);
  for (std::uint32_t v : flat) EXPECT_EQ(v, 0xDEADBEEFu);
  // A source without extent maps every area to its origin: nothing to add.
  const Pixels none = Resample(src, 2, 2, 0, 0, 2, 2, 2, 2);
  for (std::uint32_t v : none) EXPECT_EQ(v, 0u);
}

TEST_F(TextureTest, ResampleTextureFiltersOneTextureIntoAnother) {
  const std::uint32_t source = gfx_->CreateTexture(64, 32, 0);
  const std::uint32_t dest = gfx_->CreateTexture(32, 32, 0);
  ASSERT_NE(source, kNoTexture);
  ASSERT_NE(dest, kNoTexture);
  Pixels p(64 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) p[y * 64 + x] = x % 2 ? Argb(255, 200, 0, 0) : Argb(255, 0, 0, 100);
  Fill(source, p);
  gfx_->ResampleTexture(source, dest, math::rect(0, 0, 64, 32), math::rect(0, 0, 32, 32));
  // Horizontal halving: each pair of columns averages.
  for (std::uint32_t v : Read(dest)) ASSERT_TRUE(Near(v, Argb(255, 100, 0, 50), 1)) << std::hex << v;

  // A lock that fails writes nothing: the destination is locked already,
  // and the source is given back unlocked.
  Fill(dest, Pixels(32 * 32, 0x12345678u));
  int pitch = 0;
  ASSERT_NE(gfx_->LockTexture(dest, pitch), nullptr);
  gfx_->ResampleTexture(source, dest, math::rect(0, 0, 64, 32), math::rect(0, 0, 32, 32));
  gfx_->UnlockTexture(dest);
  for (std::uint32_t v : Read(dest)) ASSERT_EQ(v, 0x12345678u);
  ASSERT_NE(gfx_->LockTexture(source, pitch), nullptr);
  gfx_->UnlockTexture(source);
  // The same texture cannot be locked twice.
  gfx_->ResampleTexture(dest, dest, math::rect(0, 0, 32, 32), math::rect(0, 0, 16, 16));
  for (std::uint32_t v : Read(dest)) ASSERT_EQ(v, 0x12345678u);
  recorder_->Fail(d3dtest::Op::LockRect, D3DERR_INVALIDCALL);
  gfx_->ResampleTexture(source, dest, math::rect(0, 0, 64, 32), math::rect(0, 0, 32, 32));
  for (std::uint32_t v : Read(dest)) ASSERT_EQ(v, 0x12345678u);
  gfx_->ReleaseTexture(source);
  gfx_->ReleaseTexture(dest);
}

}  // namespace
