// The hit polygon: the inside test of a clockwise polygon, edges inside,
// the reversed and mirrored polygons that reject everything, overlap with a
// rect, and deep copies of its arrays.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Matrix3.h"
#include "framework/Rect.h"
#include "framework/Senszone.h"

namespace {

// Builds polygons point by point and asks them about points and rects. The order of calls matters:
// Alloc sets the size, SetPoint fills it, Finish closes the definition, and Transform then derives
// the moved points and the edge lines that the tests read. This helper stops before Transform, so
// its callers choose the matrix. Later tests cover winding, empty zones and the ownership of the
// arrays.
Senszone MakeZone(const std::vector<math::vector2>& points) {
  Senszone zone;
  zone.Alloc(static_cast<std::uint32_t>(points.size()));
  for (std::uint32_t i = 0; i < points.size(); ++i) zone.SetPoint(i, points[i]);
  zone.Finish();
  return zone;
}

// Clockwise as seen with y pointing down; this order makes the edge normals point inward.
const std::vector<math::vector2> kClockwiseSquare = {{0.0f, 0.0f}, {10.0f, 0.0f},
                                                     {10.0f, 10.0f}, {0.0f, 10.0f}};

struct Probe {
  float x, y;
  bool inside;
};

TEST(MathSenszone, ClockwiseSquareContainsItsInsideAndEdges) {
  Senszone zone = MakeZone(kClockwiseSquare);
  // Needed even with the identity, because the edge lines are computed from the transformed
  // points.
  zone.Transform(math::matrix3(true));
  const Probe probes[] = {
      {5, 5, true},   {10, 5, true},  {0, 0, true},   {10, 10, true}, {5, 0, true},
      {0, 7, true},   {11, 5, false}, {-1, 5, false}, {5, -1, false}, {5, 11, false},
      {10.01f, 10, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(zone.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
    EXPECT_EQ(zone.Contains(math::vector2(p.x, p.y)), p.inside) << p.x << "," << p.y;
  }
}

TEST(MathSenszone, EdgeLinesComeFromTheTransformedPoints) {
  Senszone zone = MakeZone(kClockwiseSquare);
  math::matrix3 m(true);
  m.SetTranslation(math::vector2(100.0f, 50.0f));
  zone.Transform(m);
  ASSERT_EQ(zone.GetCount(), 4u);
  EXPECT_EQ(zone.GetPoints()[1], math::vector2(10.0f, 0.0f));  // the definition stays
  // Keeping the definition apart from the transformed points lets a later Transform start again
  // from the definition instead of adding to the last one.
  EXPECT_EQ(zone.GetTransformed()[1], math::vector2(110.0f, 50.0f));
  // Edge 0 runs from (100, 50) to (110, 50); the closing edge back to point 0.
  EXPECT_EQ(zone.GetNormals()[0], math::vector2(0.0f, 10.0f));
  // The normal is the edge vector turned a quarter and not normalised: (10, 0) gives (0, 10). The
  // distance is minus its dot product with a point on the edge, -(10 * 50) = -500.
  EXPECT_EQ(zone.GetDistances()[0], -500.0f);
  EXPECT_EQ(zone.GetNormals()[3], math::vector2(10.0f, 0.0f));
  // The closing edge runs from (100, 60) up to (100, 50), so its normal is (10, 0) and its
  // distance -(10 * 100). For (99, 55) that makes 990 - 1000 = -10, which is outside.
  EXPECT_EQ(zone.GetDistances()[3], -1000.0f);
  const Probe probes[] = {{105, 55, true}, {100, 60, true}, {5, 5, false}, {99, 55, false}};
  for (const Probe& p : probes) EXPECT_EQ(zone.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST(MathSenszone, CounterClockwiseOrMirroredRejectsEverything) {
  // The same corners in the opposite order: the normals now point outward, and no point can be on
  // the inner side of opposite edges at once.
  const std::vector<math::vector2> reversed(kClockwiseSquare.rbegin(), kClockwiseSquare.rend());
  Senszone back = MakeZone(reversed);
  back.Transform(math::matrix3(true));
  Senszone mirrored = MakeZone(kClockwiseSquare);
  math::matrix3 mirror(true);
  // Negating x reverses the winding of the transformed points although the definition is still
  // clockwise. The probe (-5, 5) lies within the mirrored outline and is rejected too.
  mirror.Scale(math::vector2(-1.0f, 1.0f));
  mirrored.Transform(mirror);
  const math::vector2 probes[] = {{5, 5}, {-5, 5}, {0, 0}, {10, 5}, {11, 5}, {-20, -20}};
  for (const math::vector2& p : probes) {
    EXPECT_FALSE(back.Contains(p)) << p.x << "," << p.y;
    EXPECT_FALSE(mirrored.Contains(p)) << p.x << "," << p.y;
  }
}

TEST(MathSenszone, IntersectsRect) {
  // A right triangle whose long edge cuts the square's far corner off.
  Senszone tri = MakeZone({{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}});
  tri.Transform(math::matrix3(true));
  struct Case {
    const char* name;
    math::rect r;
    bool hit;
  };
  // The long edge is the line x + y = 10. The rect from (5, 5) touches it with its corner, and the
  // one from (6, 6) starts at 12. The rect past the right corner has (11, -1), whose sum is 10, so
  // that edge does not rule it out; its left side at 11 lies beyond the triangle's largest x of
  // 10.
  const Case cases[] = {
      {"inside", {1, 1, 2, 2}, true},
      {"around", {-5, -5, 20, 20}, true},
      {"over an edge", {-3, 2, 1, 4}, true},
      {"touching the long edge", {5, 5, 8, 8}, true},
      {"beyond the long edge", {6, 6, 9, 9}, false},
      {"left", {-9, 0, -1, 10}, false},
      {"right", {11, 0, 20, 10}, false},
      {"above", {0, -9, 10, -1}, false},
      {"below", {0, 11, 10, 20}, false},
      // No edge line alone separates these; the rect's own sides do.
      {"past the right corner", {11, -1, 20, 1}, false},
      {"past the bottom corner", {-1, 11, 1, 20}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(tri.Intersects(c.r), c.hit) << c.name;
}

TEST(MathSenszone, ZoneWithoutPointsContainsEverythingAndMeetsNoRect) {
  Senszone none;
  none.Transform(math::matrix3(true));
  EXPECT_EQ(none.GetCount(), 0u);
  // With no edges there is nothing to reject a point, so the answer is true, while the rect test
  // reports no overlap.
  EXPECT_TRUE(none.Contains(123.0f, -4.0f));
  EXPECT_FALSE(none.Intersects(math::rect(-10.0f, -10.0f, 10.0f, 10.0f)));
  Senszone emptied = MakeZone(kClockwiseSquare);
  // A count of zero drops the square's points and leaves a null array.
  emptied.Alloc(0);
  EXPECT_EQ(emptied.GetCount(), 0u);
  EXPECT_EQ(emptied.GetPoints(), nullptr);
}

TEST(MathSenszone, CopiesOwnTheirArrays) {
  Senszone original = MakeZone(kClockwiseSquare);
  original.Transform(math::matrix3(true));
  Senszone copy(original);
  ASSERT_EQ(copy.GetCount(), 4u);
  // The four arrays must differ in address; shared ones would be freed twice, once by each zone.
  EXPECT_NE(copy.GetPoints(), original.GetPoints());
  EXPECT_NE(copy.GetNormals(), original.GetNormals());
  EXPECT_NE(copy.GetDistances(), original.GetDistances());
  EXPECT_NE(copy.GetTransformed(), original.GetTransformed());
  // The derived edge lines are copied as well, so the copy answers without a Transform of its own.
  EXPECT_TRUE(copy.Contains(5.0f, 5.0f));

  math::matrix3 away(true);
  away.SetTranslation(math::vector2(1000.0f, 0.0f));
  // Alters both the definition and, through Transform, the derived arrays of the original, to show
  // that none of it reaches the copy.
  original.SetPoint(0, math::vector2(-1.0f, -1.0f));
  original.Transform(away);
  EXPECT_FALSE(original.Contains(5.0f, 5.0f));
  EXPECT_TRUE(copy.Contains(5.0f, 5.0f));
  EXPECT_EQ(copy.GetPoints()[0], math::vector2(0.0f, 0.0f));

  Senszone assigned = MakeZone({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
  assigned = copy;  // the three points it held are freed
  EXPECT_EQ(assigned.GetCount(), 4u);
  EXPECT_TRUE(assigned.Contains(10.0f, 5.0f));
  const Senszone& same = assigned;
  // Self-assignment through a second name: freeing the old arrays before copying would destroy the
  // source.
  assigned = same;
  EXPECT_EQ(assigned.GetCount(), 4u);
  EXPECT_TRUE(assigned.Contains(10.0f, 5.0f));

  Senszone fromEmpty = Senszone();
  // Assigning from a zone without points must drop the four points held so far and leave a null
  // array.
  assigned = fromEmpty;
  EXPECT_EQ(assigned.GetCount(), 0u);
  EXPECT_EQ(assigned.GetPoints(), nullptr);
}

TEST(MathSenszone, AllocReplacesThePointsAndStrayIndexesAreIgnored) {
  Senszone zone = MakeZone(kClockwiseSquare);
  zone.Alloc(3);  // the square's arrays are freed, not leaked
  ASSERT_EQ(zone.GetCount(), 3u);
  zone.SetPoint(0, math::vector2(0.0f, 0.0f));
  zone.SetPoint(1, math::vector2(4.0f, 0.0f));
  zone.SetPoint(2, math::vector2(0.0f, 4.0f));
  zone.SetPoint(3, math::vector2(99.0f, 99.0f));  // past the end
  // The largest 32-bit index: adding one to it, or multiplying it by the point size, could wrap
  // round to a small value, so it must be compared as it is.
  zone.SetPoint(0xFFFFFFFFu, math::vector2(99.0f, 99.0f));
  zone.Transform(math::matrix3(true));
  // The long edge is now x + y = 4: (1, 1) lies within it, (2, 2) on it and (3, 3) beyond. Had a
  // stray point been stored, these answers could differ.
  EXPECT_TRUE(zone.Contains(1.0f, 1.0f));
  EXPECT_TRUE(zone.Contains(2.0f, 2.0f));  // on the long edge
  EXPECT_FALSE(zone.Contains(3.0f, 3.0f));
}

}  // namespace
