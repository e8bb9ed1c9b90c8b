// The 2D affine matrix and the 4x4 matrix: building, the order of products
// with row vectors, inversion and its refusal, directions without scale, and
// the left-handed rotations and perspective of the 4x4 form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/Matrix3.h"
#include "framework/Matrix4.h"

namespace {

// Builds matrices through their setters, then checks them both element by element and by sending
// points through them. Points are row vectors, so in a product the left factor acts first, and the
// translation sits in the last row. Small helpers do the comparing; a tolerance of zero asks for
// exact results, while looser ones absorb the rounding of sines and cosines. The 3x3 tests come
// first and the 4x4 tests follow.
const float kPi = 3.14159265358979f;

// The arguments fill the first two columns row by row, the last pair being the translation. Column
// 2 keeps the 0, 0, 1 of the identity.
math::matrix3 Make3(float m00, float m01, float m10, float m11, float m20, float m21) {
  math::matrix3 m(true);
  m.m00 = m00;
  m.m01 = m01;
  m.m10 = m10;
  m.m11 = m11;
  m.m20 = m20;
  m.m21 = m21;
  return m;
}

// With eps at 0 the values must be equal, though 0 and -0 still match because their difference is
// zero.
void ExpectNear3(const math::matrix3& a, const math::matrix3& b, float eps = 1e-5f) {
  const float* fa[9] = {&a.m00, &a.m01, &a.m02, &a.m10, &a.m11, &a.m12, &a.m20, &a.m21, &a.m22};
  const float* fb[9] = {&b.m00, &b.m01, &b.m02, &b.m10, &b.m11, &b.m12, &b.m20, &b.m21, &b.m22};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(*fa[i], *fb[i], eps) << "element " << i / 3 << i % 3;
}

// Copies the matrix as sixteen floats in row order, so element (r, c) is found at index r * 4 + c.
void ExpectNear4(const math::matrix4& a, const math::matrix4& b, float eps = 1e-5f) {
  float ea[16];
  float eb[16];
  std::memcpy(ea, &a, sizeof ea);
  std::memcpy(eb, &b, sizeof eb);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(ea[i], eb[i], eps) << "element " << i / 4 << i % 4;
}

// (x, y, z, 1) times the matrix, all four components.
void Transform4(const math::matrix4& m, const float in[3], float out[4]) {
  float e[16];
  std::memcpy(e, &m, sizeof e);
  // The input's w is taken as 1, which is why row 3 is added unscaled. The sum is written out here
  // to expose w, which the vector3 product does not return.
  for (int j = 0; j < 4; ++j) out[j] = in[0] * e[j] + in[1] * e[4 + j] + in[2] * e[8 + j] + e[12 + j];
}

TEST(MathMatrix3, IdentityFlagAndSetters) {
  const math::matrix3 id(true);
  ExpectNear3(id, Make3(1, 0, 0, 1, 0, 0), 0.0f);
  EXPECT_EQ(id.m02, 0.0f);
  EXPECT_EQ(id.m12, 0.0f);
  EXPECT_EQ(id.m22, 1.0f);

  math::matrix3 m = Make3(2, 3, 4, 5, 6, 7);
  // Replaces row 2 alone; the 2, 3, 4, 5 above it stay.
  m.SetTranslation(math::vector2(-1.0f, 8.0f));
  ExpectNear3(m, Make3(2, 3, 4, 5, -1, 8), 0.0f);
  EXPECT_EQ(m.GetTranslation(), math::vector2(-1.0f, 8.0f));

  // Overwrites the upper 2x2 part and keeps the translation. The sine is positive in m01 and
  // negative in m10, which turns +x toward +y.
  m.SetRotation(kPi / 6);
  ExpectNear3(m, Make3(std::cos(kPi / 6), 0.5f, -0.5f, std::cos(kPi / 6), -1, 8));

  m.SetIdentity();
  ExpectNear3(m, id, 0.0f);
}

TEST(MathMatrix3, ScaleAppliesBeforeWhatTheMatrixHolds) {
  math::matrix3 m(true);
  m.SetRotation(kPi / 2);
  m.SetTranslation(math::vector2(100.0f, 0.0f));
  // Multiplies row 0 by 2 and row 1 by 3: (0, 1) becomes (0, 2) and (-1, 0) becomes (-3, 0). The
  // translation of 100 is not scaled.
  m.Scale(math::vector2(2.0f, 3.0f));
  ExpectNear3(m, Make3(0, 2, -3, 0, 100, 0));
  // (1, 1) scaled to (2, 3), then turned to (-3, 2), then moved.
  const math::vector2 p = math::vector2(1.0f, 1.0f) * m;
  EXPECT_NEAR(p.x, 97.0f, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f, 1e-4f);
}

TEST(MathMatrix3, ProductIsTheOrdinaryOneAndAppliesTheLeftFactorFirst) {
  const math::matrix3 a = Make3(1, 2, 3, 4, 5, 6);
  math::matrix3 b = Make3(0, 1, -1, 2, 3, -2);
  b.m02 = 0.5f;  // a full 3x3 product, column 2 included
  // For example, m21 is 5 * 1 + 6 * 2 + 1 * -2 = 15, and m12 is 3 * 0.5 = 1.5, which would be 0 if
  // column 2 were assumed to be that of an affine matrix.
  const math::matrix3 r = a * b;
  // Worked out by hand, row by column.
  EXPECT_FLOAT_EQ(r.m00, -2.0f);
  EXPECT_FLOAT_EQ(r.m01, 5.0f);
  EXPECT_FLOAT_EQ(r.m02, 0.5f);
  EXPECT_FLOAT_EQ(r.m10, -4.0f);
  EXPECT_FLOAT_EQ(r.m11, 11.0f);
  EXPECT_FLOAT_EQ(r.m12, 1.5f);
  EXPECT_FLOAT_EQ(r.m20, -3.0f);
  EXPECT_FLOAT_EQ(r.m21, 15.0f);
  EXPECT_FLOAT_EQ(r.m22, 3.5f);

  // A node's world matrix is local times parent: the point goes through the
  // local matrix first.
  math::matrix3 local(true);
  local.SetTranslation(math::vector2(5.0f, 0.0f));
  math::matrix3 parent(true);
  parent.SetRotation(kPi / 2);
  // The origin moves to (5, 0) and then turns to (0, 5). With the factors swapped it would end at
  // (5, 0).
  const math::matrix3 world = local * parent;
  const math::vector2 p = math::vector2(0.0f, 0.0f) * world;
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 5.0f, 1e-5f);
  // Going step by step, (2, 1) moves to (7, 1) and turns to (-1, 7); the combined matrix must
  // agree.
  const math::vector2 q = (math::vector2(2.0f, 1.0f) * local) * parent;
  const math::vector2 q2 = math::vector2(2.0f, 1.0f) * world;
  EXPECT_NEAR(q.x, q2.x, 1e-5f);
  EXPECT_NEAR(q.y, q2.y, 1e-5f);

  math::matrix3 acc = local;
  // The address shows that the operator returns the matrix itself and not a copy.
  EXPECT_EQ(&(acc *= parent), &acc);
  ExpectNear3(acc, world, 0.0f);
  // Squaring in place reads the old elements throughout.
  math::matrix3 sq = a;
  sq *= sq;
  ExpectNear3(sq, a * a, 0.0f);
}

TEST(MathMatrix3, InvertUndoesAffineTransforms) {
  struct Case {
    const char* name;
    math::matrix3 m;
  };
  math::matrix3 rotScaleMove(true);
  // SetRotation overwrites the 2x2 part, so it has to come before Scale; in the other order the
  // scale would be lost.
  rotScaleMove.SetRotation(0.7f);
  rotScaleMove.Scale(math::vector2(2.0f, 0.5f));
  rotScaleMove.SetTranslation(math::vector2(-13.0f, 4.5f));
  const Case cases[] = {
      {"translation", Make3(1, 0, 0, 1, 5, -2)},
      {"rotation, scale, translation", rotScaleMove},
      {"mirror", Make3(-1, 0, 0, 1, 3, 3)},
      {"shear", Make3(1, 0, 0.5f, 1, -4, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Invert works in place, so a copy is inverted and c.m stays available for the products below.
    math::matrix3 inv = c.m;
    ASSERT_TRUE(inv.Invert());
    EXPECT_EQ(inv.m02, 0.0f);
    EXPECT_EQ(inv.m12, 0.0f);
    EXPECT_FLOAT_EQ(inv.m22, 1.0f);
    // Both orders are multiplied out, since the inverse must cancel the matrix from either side.
    ExpectNear3(c.m * inv, math::matrix3(true));
    ExpectNear3(inv * c.m, math::matrix3(true));
    const math::vector2 p(7.0f, -3.0f);
    const math::vector2 back = (p * c.m) * inv;
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
  }
  math::matrix3 t = Make3(1, 0, 0, 1, 5, -2);
  ASSERT_TRUE(t.Invert());
  // A pure translation inverts without rounding, to the negated offset, so the comparison is
  // exact.
  ExpectNear3(t, Make3(1, 0, 0, 1, -5, 2), 0.0f);
}

TEST(MathMatrix3, InvertRefusesASingularMatrixAndLeavesItAlone) {
  const math::matrix3 cases[] = {
      Make3(1, 2, 2, 4, 9, 9),   // row 1 parallel to row 0
      Make3(0, 0, 0, 0, 1, 1),   // scaled to nothing
      Make3(3, 0, 0, 0, 0, 0),   // flattened onto one axis
  };
  for (const math::matrix3& c : cases) {
    // The determinant comes out as exactly zero, as in 1 * 4 - 2 * 2 for the first case, so no
    // tolerance is involved in the refusal.
    EXPECT_EQ(c.Determinant2x2(), 0.0f);
    math::matrix3 m = c;
    m.m02 = 0.25f;  // even the unused column stays as it was
    // Taken after m02 was changed, so the byte comparison covers that element too.
    math::matrix3 before = m;
    EXPECT_FALSE(m.Invert());
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);
  }
}

TEST(MathMatrix3, Determinant) {
  // 2 * 5 - 3 * 4 = -2; the translation of 9, 9 plays no part.
  EXPECT_FLOAT_EQ(Make3(2, 3, 4, 5, 9, 9).Determinant2x2(), -2.0f);
  EXPECT_FLOAT_EQ(math::matrix3(true).Determinant2x2(), 1.0f);
}

TEST(MathMatrix3, RotateVectorDropsScaleAndTranslation) {
  math::matrix3 m(true);
  m.SetRotation(kPi / 2);
  m.Scale(math::vector2(3.0f, 0.25f));
  m.SetTranslation(math::vector2(50.0f, 60.0f));
  // The rows are (0, 3) and (-0.25, 0) and are brought to unit length before use, giving (0, 1)
  // and (-1, 0). The vector keeps its own length, as the (0, 2) below shows.
  const math::vector2 d = m.RotateVector(1.0f, 0.0f);
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, 1.0f, 1e-6f);
  const math::vector2 e = m.RotateVector(0.0f, 2.0f);
  EXPECT_NEAR(e.x, -2.0f, 1e-6f);
  EXPECT_NEAR(e.y, 0.0f, 1e-6f);
  // A row scaled to nothing cannot be normalised and stays zero.
  const math::matrix3 flat = Make3(0, 0, 0, 5, 1, 1);
  // Row 0 contributes nothing and row 1 normalises from (0, 5) to (0, 1), which leaves (0, 1).
  const math::vector2 f = flat.RotateVector(1.0f, 1.0f);
  EXPECT_EQ(f, math::vector2(0.0f, 1.0f));
}

TEST(MathMatrix4, IdentityScaleAndTranslation) {
  const math::matrix4 id(true);
  float e[16];
  std::memcpy(e, &id, sizeof e);
  // In a row-ordered 4x4 array the diagonal falls on indexes 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(e[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  math::matrix4 m;
  // Writes the whole matrix, as the comparison of all sixteen elements shows, whereas
  // SetTranslation below keeps the scale.
  m.SetScale(math::vector3(2.0f, 3.0f, 4.0f));
  math::matrix4 expect(true);
  expect.m00 = 2.0f;
  expect.m11 = 3.0f;
  expect.m22 = 4.0f;
  ExpectNear4(m, expect, 0.0f);

  m.SetTranslation(math::vector3(7.0f, 8.0f, 9.0f));
  expect.m30 = 7.0f;
  expect.m31 = 8.0f;
  expect.m32 = 9.0f;
  ExpectNear4(m, expect, 0.0f);
  EXPECT_EQ(m.GetTranslation(), math::vector3(7.0f, 8.0f, 9.0f));
  // The translation sits at elements 12 to 14 of the float array.
  std::memcpy(e, &m, sizeof e);
  EXPECT_EQ(e[12], 7.0f);
  EXPECT_EQ(e[13], 8.0f);
  EXPECT_EQ(e[14], 9.0f);
}

TEST(MathMatrix4, RotationsAreLeftHanded) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop drive the three setters.
    void (math::matrix4::*set)(float);
    float in[3];
    float out[3];
  };
  // A positive quarter turn takes y to z about x, z to x about y, and x to y about z. The second
  // row for each axis checks the sign of the other sine.
  const Case cases[] = {
      {"x", &math::matrix4::SetRotationX, {0, 1, 0}, {0, 0, 1}},
      {"x", &math::matrix4::SetRotationX, {0, 0, 1}, {0, -1, 0}},
      {"y", &math::matrix4::SetRotationY, {0, 0, 1}, {1, 0, 0}},
      {"y", &math::matrix4::SetRotationY, {1, 0, 0}, {0, 0, -1}},
      {"z", &math::matrix4::SetRotationZ, {1, 0, 0}, {0, 1, 0}},
      {"z", &math::matrix4::SetRotationZ, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    math::matrix4 m;
    (m.*c.set)(kPi / 2);
    float out[4];
    Transform4(m, c.in, out);
    // The cosine of a float quarter turn is not exactly zero, hence the tolerance; w involves no
    // sine or cosine and is compared exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f);
    EXPECT_EQ(out[3], 1.0f);
  }
  // Each rotation starts from the identity, whatever the matrix held.
  math::matrix4 m;
  m.SetScale(math::vector3(5.0f, 5.0f, 5.0f));
  m.SetTranslation(math::vector3(1.0f, 1.0f, 1.0f));
  m.SetRotationZ(0.0f);
  ExpectNear4(m, math::matrix4(true), 0.0f);
}

TEST(MathMatrix4, PerspectiveMapsNearToZeroAndFarToOne) {
  const float fov = kPi / 3;
  const float aspect = 4.0f / 3.0f;
  const float zn = 1.0f;
  const float zf = 100.0f;
  math::matrix4 p;
  p.SetPerspective(fov, aspect, zn, zf);
  const float t = std::tan(fov / 2);
  // The field of view is the vertical one, so the aspect ratio narrows x alone: with t about
  // 0.577, m11 is about 1.732 and m00 about 1.299.
  EXPECT_FLOAT_EQ(p.m00, 1.0f / (t * aspect));
  EXPECT_FLOAT_EQ(p.m11, 1.0f / t);
  // This element copies the view z into w, and the zero in m33 keeps the input's own w out of it.
  EXPECT_EQ(p.m23, 1.0f);
  EXPECT_EQ(p.m33, 0.0f);
  EXPECT_EQ(p.m01, 0.0f);
  EXPECT_EQ(p.m30, 0.0f);

  struct Case {
    float z;
    float depth;
  };
  const Case cases[] = {{zn, 0.0f}, {zf, 1.0f}};
  for (const Case& c : cases) {
    const float in[3] = {0.0f, 0.0f, c.z};
    float out[4];
    Transform4(p, in, out);
    EXPECT_FLOAT_EQ(out[3], c.z);  // w is the view depth
    // Depth is known after the divide by w: at z = 100 both out[2] and w are 100, which gives 1.
    EXPECT_NEAR(out[2] / out[3], c.depth, 1e-6f);
  }
  // A point on the top edge of the view lands on y = 1 after the divide.
  const float top[3] = {0.0f, t * 10.0f, 10.0f};
  float out[4];
  Transform4(p, top, out);
  EXPECT_NEAR(out[1] / out[3], 1.0f, 1e-5f);
}

TEST(MathMatrix4, ProductTransposeAndInPlaceProduct) {
  math::matrix4 a;
  a.SetRotationZ(0.3f);
  math::matrix4 b;
  b.SetRotationZ(0.5f);
  math::matrix4 ab;
  ab.SetRotationZ(0.8f);
  // Turns about the same axis add up: 0.3 + 0.5 = 0.8.
  ExpectNear4(a * b, ab);

  // Scale first, then move: the translation is not scaled.
  math::matrix4 s;
  s.SetScale(math::vector3(2.0f, 2.0f, 2.0f));
  // Starts from the identity because SetTranslation fills in the offset and leaves the other
  // elements as they are.
  math::matrix4 t(true);
  t.SetTranslation(math::vector3(10.0f, 0.0f, 0.0f));
  // (1, 1, 1) scales to (2, 2, 2) and moves to (12, 2, 2). In the other order it moves to (11, 1,
  // 1) first, so the offset is doubled as well.
  const math::vector3 p = math::vector3(1.0f, 1.0f, 1.0f) * (s * t);
  EXPECT_EQ(p, math::vector3(12.0f, 2.0f, 2.0f));
  const math::vector3 q = math::vector3(1.0f, 1.0f, 1.0f) * (t * s);
  EXPECT_EQ(q, math::vector3(22.0f, 2.0f, 2.0f));

  math::matrix4 m;
  float e[16];
  // Sixteen different values, so that an element landing in the wrong place is noticed.
  for (int i = 0; i < 16; ++i) e[i] = static_cast<float>(i + 1);
  std::memcpy(&m, e, sizeof e);
  math::matrix4 tr = m;
  tr.Transpose();
  float et[16];
  std::memcpy(et, &tr, sizeof et);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(et[r * 4 + c], e[c * 4 + r]);
  tr.Transpose();
  ExpectNear4(tr, m, 0.0f);

  math::matrix4 sq = m;
  // Both operands are the same object, so writing a result element too early would spoil the ones
  // still to be computed.
  EXPECT_EQ(&(sq *= sq), &sq);
  ExpectNear4(sq, m * m, 0.0f);
  // Row 0 of m times m, worked out by hand: (1 2 3 4) x columns.
  EXPECT_EQ(sq.m00, 90.0f);
  // 1 * 2 + 2 * 6 + 3 * 10 + 4 * 14 = 100.
  EXPECT_EQ(sq.m01, 100.0f);
  EXPECT_EQ(sq.m02, 110.0f);
  EXPECT_EQ(sq.m03, 120.0f);
}

}  // namespace
