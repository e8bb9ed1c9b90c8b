// Vectors: normalising with its small-length rule, rotation on a y-down
// screen, arithmetic, and points carried through the matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Matrix3.h"
#include "framework/Matrix4.h"
#include "framework/Vector2.h"
#include "framework/Vector3.h"

namespace {

// Checks the two- and three-component vectors against values worked out by hand. Tables of input
// and expected output drive the normalising and rotation tests. Normalize and Rotate work in place
// and return the same object, so each row is copied before the call and the address comparisons
// pin the returned reference. Exact float results are compared with ==, while rotated values get a
// tolerance. The tests share no state beyond the constant below.
const float kPi = 3.14159265358979f;

TEST(MathVector2, ConstructorsGiveTheirValues) {
  EXPECT_EQ(math::vector2(), math::vector2(0.0f, 0.0f));
  const math::vector2 fromInts(3, -7);
  EXPECT_EQ(fromInts.x, 3.0f);
  EXPECT_EQ(fromInts.y, -7.0f);
  math::vector2 copy(fromInts);
  EXPECT_EQ(copy, fromInts);
  copy = math::vector2(1.5f, 2.5f);
  EXPECT_EQ(copy.x, 1.5f);
  EXPECT_EQ(copy.y, 2.5f);
}

// The threshold applies to the length, not to a component or their sum: 6e-8 and -6e-8 add up to
// 1.2e-7 in size, yet the length is 8.5e-8 and the vector stays as it is.
TEST(MathVector2, NormalizeKeepsTinyVectorsAndScalesTheRest) {
  struct Case {
    math::vector2 in;
    math::vector2 out;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, {0.0f, 0.0f}},
      {{5e-8f, 0.0f}, {5e-8f, 0.0f}},       // shorter than 1e-7: unchanged
      {{6e-8f, -6e-8f}, {6e-8f, -6e-8f}},   // length 8.5e-8: unchanged
      {{1e-7f, 0.0f}, {1.0f, 0.0f}},        // exactly at the threshold: normalised
      {{3.0f, 4.0f}, {0.6f, 0.8f}},
      {{0.0f, -2.0f}, {0.0f, -1.0f}},
      {{-30.0f, 40.0f}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    math::vector2 v = c.in;
    math::vector2& back = v.Normalize();
    EXPECT_EQ(&back, &v);
    // The message prints c.in because v has already been overwritten.
    EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
  }
}

TEST(MathVector2, LengthDotAndArithmetic) {
  const math::vector2 a(3.0f, 4.0f);
  const math::vector2 b(-1.0f, 2.0f);
  EXPECT_FLOAT_EQ(a.Length(), 5.0f);
  EXPECT_FLOAT_EQ(a.LengthSq(), 25.0f);
  EXPECT_FLOAT_EQ(a.Dot(b), 5.0f);
  EXPECT_EQ(a + b, math::vector2(2.0f, 6.0f));
  EXPECT_EQ(a - b, math::vector2(4.0f, 2.0f));
  EXPECT_EQ(a * 2.0f, math::vector2(6.0f, 8.0f));
  EXPECT_EQ(0.5f * a, math::vector2(1.5f, 2.0f));
  EXPECT_EQ(-b, math::vector2(1.0f, -2.0f));

  math::vector2 v = a;
  // The checks carry v along: (3, 4) plus b gives (2, 6), minus a gives b again, times -3 gives
  // (3, -6). Reordering them breaks the later values.
  EXPECT_EQ(&(v += b), &v);
  EXPECT_EQ(v, math::vector2(2.0f, 6.0f));
  EXPECT_EQ(&(v -= a), &v);
  EXPECT_EQ(v, b);
  EXPECT_EQ(&(v *= -3.0f), &v);
  EXPECT_EQ(v, math::vector2(3.0f, -6.0f));
}

// One component differs at a time, so a comparison that needed both to differ would fail here.
TEST(MathVector2, InequalityLooksAtEachComponent) {
  const math::vector2 a(1.0f, 2.0f);
  EXPECT_FALSE(a != math::vector2(1.0f, 2.0f));
  EXPECT_TRUE(a != math::vector2(1.5f, 2.0f));
  EXPECT_TRUE(a != math::vector2(1.0f, 2.5f));
}

// The rows fit x' = x cos a - y sin a and y' = x sin a + y cos a. For (1, 1) at -45 degrees that
// is 0.707 + 0.707 = 1.414 and -0.707 + 0.707 = 0.
TEST(MathVector2, RotateTurnsClockwiseOnAYDownScreen) {
  struct Case {
    math::vector2 in;
    float angle;
    math::vector2 out;
  };
  const Case cases[] = {
      {{1.0f, 0.0f}, kPi / 2, {0.0f, 1.0f}},    // right turns to down
      {{0.0f, 1.0f}, kPi / 2, {-1.0f, 0.0f}},   // down turns to left
      {{2.0f, 3.0f}, kPi, {-2.0f, -3.0f}},
      {{2.0f, 3.0f}, 0.0f, {2.0f, 3.0f}},
      {{1.0f, 1.0f}, -kPi / 4, {std::sqrt(2.0f), 0.0f}},
  };
  for (const Case& c : cases) {
    math::vector2 v = c.in;
    EXPECT_EQ(&v.Rotate(c.angle), &v);
    EXPECT_NEAR(v.x, c.out.x, 1e-5f);
    EXPECT_NEAR(v.y, c.out.y, 1e-5f);
  }
}

// The rotation takes (1, 0) to (0, 1) and the translation makes it (10, 21). With the sevens in
// column 2 a third component would be 7 + 7 = 14, so dividing by it would give about (0.71, 1.5).
TEST(MathVector2, PointTimesMatrixAddsTheTranslation) {
  math::matrix3 m(true);
  m.SetRotation(kPi / 2);
  m.SetTranslation(math::vector2(10.0f, 20.0f));
  m.m02 = 7.0f;  // column 2 plays no part in a point transform
  m.m12 = 7.0f;
  m.m22 = 7.0f;
  const math::vector2 p = math::vector2(1.0f, 0.0f) * m;
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 21.0f, 1e-5f);
}

TEST(MathVector3, NormalizeAndArithmetic) {
  struct Case {
    math::vector3 in;
    math::vector3 out;
  };
  // The second row has length 7.1e-8, below the threshold; the third has length sqrt(4 + 9 + 36) =
  // 7.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{5e-8f, 0.0f, 5e-8f}, {5e-8f, 0.0f, 5e-8f}},
      {{2.0f, 3.0f, 6.0f}, {2.0f / 7, 3.0f / 7, 6.0f / 7}},
  };
  for (const Case& c : cases) {
    math::vector3 v = c.in;
    EXPECT_EQ(&v.Normalize(), &v);
    EXPECT_FLOAT_EQ(v.x, c.out.x);
    EXPECT_FLOAT_EQ(v.y, c.out.y);
    EXPECT_FLOAT_EQ(v.z, c.out.z);
  }
  EXPECT_EQ(math::vector3(), math::vector3(0.0f, 0.0f, 0.0f));
  const math::vector3 a(1.0f, 2.0f, 2.0f);
  const math::vector3 b(0.0f, -1.0f, 4.0f);
  EXPECT_FLOAT_EQ(a.Length(), 3.0f);
  EXPECT_FLOAT_EQ(a.LengthSq(), 9.0f);
  EXPECT_FLOAT_EQ(a.Dot(b), 6.0f);
  EXPECT_EQ(a + b, math::vector3(1.0f, 1.0f, 6.0f));
  EXPECT_EQ(a - b, math::vector3(1.0f, 3.0f, -2.0f));
  EXPECT_EQ(a * 2.0f, 2.0f * a);
  EXPECT_TRUE(a != b);
  math::vector3 v = a;
  v += b;
  v -= a;
  v *= 2.0f;
  EXPECT_EQ(v, math::vector3(0.0f, -2.0f, 8.0f));
}

// (1, 0, 1) turns to (0, 1, 1), z untouched, and moves to (1, 3, 4). A divide by w = 5 + 9 = 14
// would show at once.
TEST(MathVector3, PointTimesMatrixIgnoresTheFourthColumn) {
  math::matrix4 m(true);
  m.SetRotationZ(kPi / 2);
  m.SetTranslation(math::vector3(1.0f, 2.0f, 3.0f));
  m.m03 = 5.0f;  // would change w, which the result has no place for
  m.m33 = 9.0f;
  const math::vector3 p = math::vector3(1.0f, 0.0f, 1.0f) * m;
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5f);
  EXPECT_NEAR(p.z, 4.0f, 1e-5f);
}

}  // namespace
