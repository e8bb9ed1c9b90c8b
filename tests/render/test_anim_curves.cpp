// Keyframe curves and the clamped interpolations: linear and step lookups
// with their exact ends, sorting and frame normalisation, the ARGB channel
// blend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "render/motion/AnimCurve.h"
#include "render/motion/Lerp.h"

using math::animCurve;
using math::vector2;

namespace {

// Adds the keys in the order they are listed and ends the curve once, after the last. With
// frameBased set the key times are frame numbers, which End turns into fractions of the last
// frame.
template <class T>
animCurve<T> Curve(std::initializer_list<std::pair<float, T>> keys, bool frameBased = false) {
  animCurve<T> c;
  for (const auto& k : keys) c.AddKey(k.first, k.second);
  c.End(frameBased);
  return c;
}

TEST(AnimCurve, TenToTwentyAtEveryValueType) {
  const auto f = Curve<float>({{0.0f, 10.0f}, {1.0f, 20.0f}});
  const auto i = Curve<std::int32_t>({{0.0f, 10}, {1.0f, 20}});
  const auto v = Curve<vector2>({{0.0f, vector2(10.0f, -10.0f)}, {1.0f, vector2(20.0f, -20.0f)}});
  // A quarter of the way from 10 to 20 is 10 x 0.75 + 20 x 0.25 = 12.5; the integer curve drops
  // the half.
  EXPECT_FLOAT_EQ(f.GetLinear(0.25f), 12.5f);
  EXPECT_EQ(i.GetLinear(0.25f), 12);  // truncated
  EXPECT_FLOAT_EQ(v.GetLinear(0.25f).x, 12.5f);
  EXPECT_FLOAT_EQ(v.GetLinear(0.25f).y, -12.5f);
  // 10 + 10 x 0.99 = 19.9, so the integer curve shows 20 only at the last key itself.
  EXPECT_EQ(i.GetLinear(0.99f), 19);
  // Step: the last key reached.
  EXPECT_FLOAT_EQ(f.GetStep(0.99f), 10.0f);
  EXPECT_FLOAT_EQ(f.GetStep(1.0f), 20.0f);
  EXPECT_EQ(i.GetStep(0.99f), 10);
  EXPECT_EQ(i.GetStep(1.0f), 20);
  EXPECT_FLOAT_EQ(v.GetStep(0.99f).x, 10.0f);
  EXPECT_FLOAT_EQ(v.GetStep(1.0f).x, 20.0f);
}

TEST(AnimCurve, LookupsOutsideTheKeysTakeTheEndKeys) {
  // No key sits at 0 or 1, so both ends are held from the nearest key. Between keys the blend is
  // local to the pair: 0.375 is halfway from 0.25 to 0.5 and gives 1.5, 0.625 is halfway from 0.5
  // to 0.75 and gives 3.
  const auto c = Curve<float>({{0.25f, 1.0f}, {0.5f, 2.0f}, {0.75f, 4.0f}});
  struct Case {
    float t, linear, step;
  } cases[] = {
      {-1.0f, 1, 1},  {0.0f, 1, 1},  {0.1f, 1, 1},  // before the first key
      {0.25f, 1, 1},  {0.375f, 1.5f, 1}, {0.5f, 2, 2}, {0.625f, 3, 2},
      {0.75f, 4, 4},  {0.9f, 4, 4},  {1.0f, 4, 4}, {2.0f, 4, 4},
  };
  for (const Case& k : cases) {
    EXPECT_FLOAT_EQ(c.GetLinear(k.t), k.linear) << k.t;
    EXPECT_FLOAT_EQ(c.GetStep(k.t), k.step) << k.t;
  }
}

TEST(AnimCurve, AFirstKeyAfterTheStartHoldsBeforeIt) {
  // Carrying the slope back from the first key would give 7 - 1 = 6 at 0.25; the first value is
  // held instead.
  const auto c = Curve<std::int32_t>({{0.5f, 7}, {1.0f, 9}});
  EXPECT_EQ(c.GetLinear(0.25f), 7);
  EXPECT_EQ(c.GetStep(0.25f), 7);
}

TEST(AnimCurve, EndSortsAndNormalisesFrames) {
  // Sorted, the last frame is 10, and dividing by it gives 0, 0.5 and 1.
  const auto frames = Curve<std::int32_t>({{10.0f, 3}, {0.0f, 1}, {5.0f, 2}}, true);
  ASSERT_EQ(frames.GetCount(), 3u);
  const float times[] = {0.0f, 0.5f, 1.0f};
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(frames.GetKeys()[k].t, times[k]);
    EXPECT_EQ(frames.GetKeys()[k].value, static_cast<std::int32_t>(k + 1));  // values go with their keys
  }
  // Without the frame flag End still sorts but leaves the times alone: 0.75 stays 0.75, where a
  // division by the last time would make it 1.
  const auto fractions = Curve<std::int32_t>({{0.75f, 3}, {0.25f, 1}, {0.5f, 2}});
  EXPECT_FLOAT_EQ(fractions.GetKeys()[0].t, 0.25f);
  EXPECT_FLOAT_EQ(fractions.GetKeys()[2].t, 0.75f);
  EXPECT_EQ(fractions.GetKeys()[1].value, 2);
}

TEST(AnimCurve, AFrameCurveEndingAtFrameZeroKeepsItsTimes) {
  // The last frame is the divisor, and here it is 0: dividing would turn the only key time into 0
  // / 0, a NaN that no lookup could compare.
  const auto zero = Curve<float>({{0.0f, 5.0f}}, true);
  EXPECT_EQ(zero.GetKeys()[0].t, 0.0f);
  EXPECT_FLOAT_EQ(zero.GetLinear(0.5f), 5.0f);
  // After sorting, 0 is again the last time although an earlier key is not 0; a division would
  // give minus infinity and NaN.
  const auto mixed = Curve<float>({{0.0f, 1.0f}, {-0.5f, 2.0f}}, true);
  EXPECT_EQ(mixed.GetKeys()[0].t, -0.5f);
  EXPECT_EQ(mixed.GetKeys()[1].t, 0.0f);
  for (std::uint32_t k = 0; k < mixed.GetCount(); ++k) EXPECT_FALSE(std::isnan(mixed.GetKeys()[k].t));
}

TEST(AnimCurve, KeyTimesCompareThreeWays) {
  using Key = animCurve<float>::Key;
  const Key a{0.25f, 0}, b{0.5f, 0};
  EXPECT_EQ(animCurve<float>::CompareKeyTime(&a, &b), -1);
  EXPECT_EQ(animCurve<float>::CompareKeyTime(&b, &a), 1);
  EXPECT_EQ(animCurve<float>::CompareKeyTime(&a, &a), 0);
}

TEST(AnimCurve, ArgbBlendsEachChannelTruncated) {
  // Alpha falls while the colour bytes rise, so a carry or a mixed-up channel would show. At 0.5
  // each channel gets 255 x 0.5 = 127.5, cut to 0x7F.
  const auto c = Curve<std::uint32_t>({{0.0f, 0xFF000000u}, {1.0f, 0x00FFFFFFu}});
  EXPECT_EQ(c.GetLinear(0.5f), 0x7F7F7F7Fu);
  EXPECT_EQ(c.GetLinear(0.0f), 0xFF000000u);
  EXPECT_EQ(c.GetLinear(1.0f), 0x00FFFFFFu);
  EXPECT_EQ(c.GetLinear(-0.5f), 0xFF000000u);
  EXPECT_EQ(c.GetLinear(1.5f), 0x00FFFFFFu);
  // 0x10 x 0.75 = 12 and 0x20 x 0.25 = 8, per channel.
  const auto d = Curve<std::uint32_t>({{0.0f, 0x10101010u}, {1.0f, 0x20202020u}});
  EXPECT_EQ(d.GetLinear(0.25f), 0x14141414u);
  // Each share is truncated on its own: 3 x 0.5 and 3 x 0.5 give 1 + 1.
  const auto e = Curve<std::uint32_t>({{0.0f, 0x03000003u}, {1.0f, 0x03000003u}});
  // Even a constant colour darkens between its keys when blended linearly, here from 3 to 2 in the
  // outer channels; the step lookup hands the key back unchanged.
  EXPECT_EQ(e.GetLinear(0.5f), 0x02000002u);
  EXPECT_EQ(e.GetStep(0.5f), 0x03000003u);
}

TEST(AnimCurve, AnEmptyCurveHasNoValue) {
  animCurve<float> f;
  animCurve<std::uint32_t> c;
  animCurve<vector2> v;
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(f.GetKeys(), nullptr);
  // There is no last key to divide by, so ending an empty frame curve must leave it empty.
  f.End(true);
  EXPECT_EQ(f.GetLinear(0.5f), 0.0f);
  EXPECT_EQ(f.GetStep(0.5f), 0.0f);
  EXPECT_EQ(c.GetLinear(0.5f), 0u);
  EXPECT_EQ(v.GetLinear(0.5f).x, 0.0f);
}

TEST(AnimCurve, UnsortedKeysAreUsedInTheirOrder) {
  // Vertex curves are never ended.
  animCurve<vector2> c;
  c.AddKey(0.0f, vector2(0.0f, 0.0f));
  c.AddKey(1.0f, vector2(10.0f, 0.0f));
  c.AddKey(0.5f, vector2(99.0f, 0.0f));
  // The first pair, 0 to 1, already spans 0.5 and gives 5; the late key at 0.5 with its 99 is not
  // reached. The step lookup at 0.75 likewise stays on the key at 0.
  EXPECT_FLOAT_EQ(c.GetLinear(0.5f).x, 5.0f);
  EXPECT_FLOAT_EQ(c.GetStep(0.75f).x, 0.0f);
}

TEST(Lerp, ClampedInterpolations) {
  EXPECT_FLOAT_EQ(LerpFloat(2, 4, -0.1f), 2);
  EXPECT_FLOAT_EQ(LerpFloat(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(LerpFloat(2, 4, 1.5f), 4);
  const vector2 v = LerpVector2(vector2(0.0f, 10.0f), vector2(10.0f, 0.0f), 0.25f);
  EXPECT_FLOAT_EQ(v.x, 2.5f);
  EXPECT_FLOAT_EQ(v.y, 7.5f);
  EXPECT_FLOAT_EQ(LerpVector2(vector2(1.0f, 1.0f), vector2(2.0f, 2.0f), 3.0f).x, 2.0f);

  // Between neighbours the step is only reached at the end.
  for (float f : {0.0f, 0.5f, 0.999f}) {
    EXPECT_EQ(LerpInt(0, 1, f), 0) << f;
    // The step is truncated, not the sum: 1 - 0.999 cut as a whole would already be 0.
    EXPECT_EQ(LerpInt(1, 0, f), 1) << f;
  }
  EXPECT_EQ(LerpInt(0, 1, 1.0f), 1);
  EXPECT_EQ(LerpInt(1, 0, 1.0f), 0);
  EXPECT_EQ(LerpInt(10, 20, 0.25f), 12);
  // The step is -2.5, cut to -2; rounding down would give 17.
  EXPECT_EQ(LerpInt(20, 10, 0.25f), 18);  // toward zero
  EXPECT_EQ(LerpInt(5, 9, -1.0f), 5);
  EXPECT_EQ(LerpInt(5, 9, 2.0f), 9);
  // The widest span stays inside the two ends.
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(LerpInt(lo, hi, 0.5f), -1);  // the step (2^31 - 0.5) truncated
  EXPECT_EQ(LerpInt(lo, hi, 1.0f), hi);
  // NaN fails every ordered comparison and has no defined conversion to an integer, so it has to
  // be caught before the cast; the start value is the answer.
  EXPECT_EQ(LerpInt(3, 8, std::numeric_limits<float>::quiet_NaN()), 3);
}

}  // namespace
