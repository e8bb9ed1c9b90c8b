// The float helpers and the ARGB colour blend.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/MathFunctions.h"

namespace {

// Tables of inputs and expected results pin down the edge behaviour of the math helpers: which
// argument wins a tie, what happens beyond the range of int, and how a colour blend rounds and
// clamps. The cases do not depend on each other and share no state. The loops print the failing
// input where the values alone would not identify it.
TEST(MathFunctions, MinAndMaxGiveTheSecondOnATie) {
  struct Case {
    float a, b, min, max;
  };
  const Case cases[] = {
      {1.0f, 2.0f, 1.0f, 2.0f},
      {2.0f, 1.0f, 1.0f, 2.0f},
      {-3.5f, -3.5f, -3.5f, -3.5f},
      {-1e37f, 1e37f, -1e37f, 1e37f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math::Min(c.a, c.b), c.min);
    EXPECT_EQ(math::Max(c.a, c.b), c.max);
  }
  // +0 and -0 compare equal, so the sign shows which one came back.
  EXPECT_TRUE(std::signbit(math::Min(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(math::Min(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit(math::Max(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(math::Max(-0.0f, 0.0f)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so the second argument comes back here as on a tie: 4 in this
  // call, NaN in the next. Reversing a comparison inside Min or Max would change these results.
  EXPECT_EQ(math::Min(nan, 4.0f), 4.0f);
  EXPECT_TRUE(std::isnan(math::Max(4.0f, nan)));
}

// Converting an out-of-range or NaN double to int is undefined in C++, so the limits must be
// tested before the cast. The fractions show rounding toward zero: -2147483647.5 gives
// -2147483647, one above INT_MIN.
TEST(MathFunctions, ConversionsToIntSaturate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int out;
  } truncs[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {2147483646.5, 2147483646},
      {2147483647.0, INT_MAX},
      {1e30, INT_MAX},
      {inf, INT_MAX},
      {-2147483647.5, -2147483647},
      {-2147483648.0, INT_MIN},
      {-1e30, INT_MIN},
      {-inf, INT_MIN},
      {nan, 0},
  };
  for (const auto& c : truncs) EXPECT_EQ(math::TruncToInt(c.v), c.out) << c.v;
  // The pairs around each limit differ by one: 2147483647 passes unchanged, while 2147483648 is
  // the first value to be clamped.
  const struct {
    long long v;
    int out;
  } clamps[] = {
      {0, 0},
      {-7, -7},
      {2147483647LL, INT_MAX},
      {2147483648LL, INT_MAX},
      {-2147483648LL, INT_MIN},
      {-2147483649LL, INT_MIN},
      {LLONG_MAX, INT_MAX},
      {LLONG_MIN, INT_MIN},
  };
  for (const auto& c : clamps) EXPECT_EQ(math::ClampToInt(c.v), c.out) << c.v;
}

TEST(MathFunctions, LerpColorBlendsEachChannelAndTruncates) {
  struct Case {
    std::uint32_t a, b;
    float t;
    std::uint32_t out;
  };
  // Each 8-bit channel blends by itself as a + (b - a) * t. In the 0.25 row from white to zero,
  // 255 - 63.75 = 191.25, which truncates to 0xBF.
  const Case cases[] = {
      {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF7F7F7Fu},   // 127.5 truncated
      {0xFF000000u, 0xFFFFFFFFu, -1.0f, 0xFF000000u},  // before the start: a
      {0xFF000000u, 0xFFFFFFFFu, 2.0f, 0xFFFFFFFFu},   // past the end: b
      {0xFF000000u, 0xFFFFFFFFu, 0.0f, 0xFF000000u},
      {0xFF000000u, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
      {0x00000000u, 0xFFFFFFFFu, 0.25f, 0x3F3F3F3Fu},  // 63.75
      {0xFFFFFFFFu, 0x00000000u, 0.25f, 0xBFBFBFBFu},  // 191.25
      {0xFF00FF00u, 0x00FF00FFu, 0.5f, 0x7F7F7F7Fu},   // channels move both ways
      {0x12345678u, 0x9ABCDEF0u, -0.001f, 0x12345678u},
      {0x12345678u, 0x9ABCDEF0u, 1.001f, 0x9ABCDEF0u},
      {0x80FF0010u, 0x80FF0010u, 0.37f, 0x80FF0010u},  // equal ends stay put
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math::LerpColor(c.a, c.b, c.t), c.out)
        << std::hex << c.a << " " << c.b << " t=" << c.t;
  }
}

TEST(MathFunctions, LerpColorEndsReproduceEveryChannelValue) {
  // v / 255 * 255 must not truncate to v - 1 for any channel value.
  for (std::uint32_t v = 0; v < 256; ++v) {
    // Puts v into all four bytes, so that each channel position is tested: v = 0x7F gives
    // 0x7F7F7F7F.
    const std::uint32_t colour = (v << 24) | (v << 16) | (v << 8) | v;
    // t lies outside 0 to 1 on both lines, so the result must be exactly the start colour here and
    // the end colour on the next line.
    EXPECT_EQ(math::LerpColor(colour, 0u, -1.0f), colour) << v;
    EXPECT_EQ(math::LerpColor(0u, colour, 2.0f), colour) << v;
  }
}

TEST(MathFunctions, LerpColorWithoutANumberGivesZeroChannels) {
  // A stage of zero length makes t = 0 / 0 upstream.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Even the top byte, 0xFF at both ends, becomes zero. The infinities below are ordered values
  // and clamp to an end instead.
  EXPECT_EQ(math::LerpColor(0xFF000000u, 0xFFFFFFFFu, nan), 0u);
  EXPECT_EQ(math::LerpColor(0xFF000000u, 0xFFFFFFFFu, std::numeric_limits<float>::infinity()),
            0xFFFFFFFFu);
  EXPECT_EQ(math::LerpColor(0xFF000000u, 0xFFFFFFFFu, -std::numeric_limits<float>::infinity()),
            0xFF000000u);
}

}  // namespace
