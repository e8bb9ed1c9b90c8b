// Rectangles: edges belong to the rect, the empty state and building a box
// with Extend, and carrying a rect through a matrix.
#include <gtest/gtest.h>

#include "framework/Matrix3.h"
#include "framework/Rect.h"

namespace {

// Checks an axis-aligned box stored as a min and a max corner. The tests go from plain
// construction to point tests, then to growing a box from its empty state and mapping it through a
// matrix. ExpectRect compares the four bounds, exactly unless a tolerance is given.
const float kPi = 3.14159265358979f;

void ExpectRect(const math::rect& r, float x0, float y0, float x1, float y1, float eps = 0.0f) {
  EXPECT_NEAR(r.min.x, x0, eps);
  EXPECT_NEAR(r.min.y, y0, eps);
  EXPECT_NEAR(r.max.x, x1, eps);
  EXPECT_NEAR(r.max.y, y1, eps);
}

TEST(MathRect, ConstructorsAndSetters) {
  // The default is a single point at the origin, which differs from the empty state made by
  // MakeEmpty.
  ExpectRect(math::rect(), 0, 0, 0, 0);
  ExpectRect(math::rect(math::vector2(1.0f, 2.0f), math::vector2(3.0f, 4.0f)), 1, 2, 3, 4);
  ExpectRect(math::rect(-1.5f, 2.0f, 3.0f, 4.25f), -1.5f, 2, 3, 4.25f);
  math::rect r;
  r.Set(math::vector2(5.0f, 6.0f), math::vector2(7.0f, 8.0f));
  ExpectRect(r, 5, 6, 7, 8);
  r.Set(0.5f, 1.5f, 2.5f, 3.5f);
  ExpectRect(r, 0.5f, 1.5f, 2.5f, 3.5f);
  r.Set(-2, 3, 40, 50);
  ExpectRect(r, -2, 3, 40, 50);
  math::rect copy(r);
  ExpectRect(copy, -2, 3, 40, 50);
  copy = math::rect();
  ExpectRect(copy, 0, 0, 0, 0);
}

TEST(MathRect, EveryEdgeBelongsToTheRect) {
  const math::rect r(0.0f, 0.0f, 10.0f, 10.0f);
  struct Case {
    float x, y;
    bool inside;
  };
  // The four corners and three edge points count as inside, while a step of 0.001 beyond a side is
  // already outside.
  const Case cases[] = {
      {0, 0, true},        {10, 10, true},       {10, 0, true},        {0, 10, true},
      {5, 5, true},        {5, 0, true},         {5, 10, true},        {0, 5, true},
      {10.001f, 5, false}, {-0.001f, 5, false},  {5, 10.001f, false},  {5, -0.001f, false},
      {11, 11, false},     {-1, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(r.Contains(math::vector2(c.x, c.y)), c.inside) << c.x << "," << c.y;
  }
}

TEST(MathRect, EmptyRectContainsNothingAndExtendBuildsABox) {
  math::rect r(1.0f, 1.0f, 2.0f, 2.0f);
  // Sets min above max, so no x can be both at least 1e37 and at most -1e37. The probes include
  // those limits themselves.
  r.MakeEmpty();
  ExpectRect(r, 1e37f, 1e37f, -1e37f, -1e37f);
  const math::vector2 probes[] = {{0.0f, 0.0f}, {1e37f, 1e37f}, {-1e37f, -1e37f},
                                  {1e37f, -1e37f}, {3.0f, 4.0f}};
  for (const math::vector2& p : probes) EXPECT_FALSE(r.Contains(p)) << p.x << "," << p.y;

  // Ordinary coordinates lie below the huge min and above the huge max, so the first point
  // replaces both corners without a special case.
  r.Extend(3.0f, 4.0f);
  ExpectRect(r, 3, 4, 3, 4);
  EXPECT_TRUE(r.Contains(3.0f, 4.0f));
  // The bounds move separately: -1 lowers min.x and 7 raises max.y, while the other two stay.
  r.Extend(-1.0f, 7.0f);
  ExpectRect(r, -1, 4, 3, 7);
  r.Extend(math::vector2(0.0f, 5.0f));  // inside: nothing moves
  ExpectRect(r, -1, 4, 3, 7);
  r.Extend(10, -3);
  // Finish leaves the bounds of a box that has received points as they are.
  r.Finish();
  ExpectRect(r, -1, -3, 10, 7);
}

TEST(MathRect, SizeCentreAndOffset) {
  const math::rect r(-2.0f, 1.0f, 6.0f, 4.0f);
  EXPECT_EQ(r.GetWidth(), 8.0f);
  EXPECT_EQ(r.GetHeight(), 3.0f);
  // The midpoint of the corners: (-2 + 6) / 2 = 2 and (1 + 4) / 2 = 2.5.
  EXPECT_EQ(r.GetCenter(), math::vector2(2.0f, 2.5f));
  EXPECT_EQ(r.GetMin(), math::vector2(-2.0f, 1.0f));
  EXPECT_EQ(r.GetMax(), math::vector2(6.0f, 4.0f));
  const math::rect moved = r.Offset(10.0f, -1.0f);
  ExpectRect(moved, 8, 0, 16, 3);
  ExpectRect(r, -2, 1, 6, 4);  // by value: the original stays

  math::rect m = r;
  // On a non-const rect the getters return references, so these writes change m itself. The
  // corners are not put back in order: min.y stays 1 above a max.y of 0.
  m.GetMin().x = -5.0f;
  m.GetMax() = math::vector2(0.0f, 0.0f);
  ExpectRect(m, -5, 1, 0, 0);
}

TEST(MathRect, TransformGivesTheBoundsOfTheFourCorners) {
  struct Case {
    const char* name;
    math::matrix3 m;
    float x0, y0, x1, y1;
  };
  math::matrix3 quarter(true);
  quarter.SetRotation(kPi / 2);
  math::matrix3 moveScale(true);
  moveScale.Scale(math::vector2(3.0f, -2.0f));
  moveScale.SetTranslation(math::vector2(10.0f, 20.0f));
  math::matrix3 eighth(true);
  eighth.SetRotation(kPi / 4);
  const float h = 0.70710678f;
  // The quarter turn sends (x, y) to (-y, x), so (2, 1) lands on (-1, 2). The mirror takes y = 0
  // to 20 and y = 1 to 18, so min and max must be sorted again. In the eighth turn (2, 0) gives
  // the largest x, 2h, and (2, 1) the largest y, 3h.
  const Case cases[] = {
      {"identity", math::matrix3(true), 0, 0, 2, 1},
      {"quarter turn", quarter, -1, 0, 0, 2},
      {"scale with mirror and move", moveScale, 10, 18, 16, 20},
      {"eighth turn", eighth, -h, 0, 2 * h, 3 * h},
  };
  const math::rect r(0.0f, 0.0f, 2.0f, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRect(r.Transform(c.m), c.x0, c.y0, c.x1, c.y1, 1e-5f);
  }
}

}  // namespace
