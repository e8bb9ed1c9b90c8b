// The 2D affine matrix: building, inverting and multiplying.
#include "framework/Matrix3.h"

#include <cmath>

namespace math {

void matrix3::SetIdentity() {
  m00 = 1.0f;
  m01 = 0.0f;
  m02 = 0.0f;
  m10 = 0.0f;
  m11 = 1.0f;
  m12 = 0.0f;
  m20 = 0.0f;
  m21 = 0.0f;
  m22 = 1.0f;
}

void matrix3::SetRotation(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Row 0 is where (1, 0) goes and row 1 where (0, 1) goes: a quarter turn takes (1, 0) to (0, 1)
  // and (0, 1) to (-1, 0).
  m00 = c;
  m01 = s;
  m10 = -s;
  m11 = c;
}

void matrix3::Scale(const vector2& v) {
  m00 *= v.x;
  m01 *= v.x;
  m10 *= v.y;
  m11 *= v.y;
}

bool matrix3::Invert() {
  const float d = Determinant2x2();
  if (d == 0.0f) return false;
  const float i = 1.0f / d;
  // Built apart, because the later elements still read the old ones.
  matrix3 r;
  r.m00 = m11 * i;
  r.m01 = -m01 * i;
  r.m02 = 0.0f;
  r.m10 = -m10 * i;
  r.m11 = m00 * i;
  r.m12 = 0.0f;
  // The new translation is the old one negated and carried through the inverse linear part. Scale
  // 2 with translation (6, 4) has d = 4 and i = 0.25, so m20 = (0 - 6 * 2) * 0.25 = -3 and m21 =
  // -(2 * 4 - 0) * 0.25 = -2.
  r.m20 = (m10 * m21 - m20 * m11) * i;
  r.m21 = -(m00 * m21 - m20 * m01) * i;
  r.m22 = d * i;
  *this = r;
  return true;
}

vector2 matrix3::RotateVector(float x, float y) const {
  vector2 r0(m00, m01);
  vector2 r1(m10, m11);
  // Drops the scale's size but not its sign: a mirrored axis still flips the direction.
  r0.Normalize();
  r1.Normalize();
  return vector2(x * r0.x + y * r1.x, x * r0.y + y * r1.y);
}

matrix3 operator*(const matrix3& a, const matrix3& b) {
  matrix3 r;
  r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
  r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
  r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
  r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
  r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
  r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
  r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
  return r;
}

// Through a temporary, so that m *= m squares the matrix.
matrix3& matrix3::operator*=(const matrix3& b) {
  *this = *this * b;
  return *this;
}

}  // namespace math
