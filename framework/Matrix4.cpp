// The 4x4 matrix: identity, scale, axis rotations, perspective, products.
#include "framework/Matrix4.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace math {

void matrix4::SetIdentity() {
  m00 = 1.0f;
  m01 = 0.0f;
  m02 = 0.0f;
  m03 = 0.0f;
  m10 = 0.0f;
  m11 = 1.0f;
  m12 = 0.0f;
  m13 = 0.0f;
  m20 = 0.0f;
  m21 = 0.0f;
  m22 = 1.0f;
  m23 = 0.0f;
  m30 = 0.0f;
  m31 = 0.0f;
  m32 = 0.0f;
  m33 = 1.0f;
}

void matrix4::SetScale(const vector3& v) {
  // Starting from the identity clears any translation or rotation held before, so a translation
  // has to be set afterwards.
  SetIdentity();
  m00 = v.x;
  m11 = v.y;
  m22 = v.z;
}

void matrix4::SetRotationX(float angle) {
  SetIdentity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A positive quarter turn takes +y to +z.
  m11 = c;
  m12 = s;
  m21 = -s;
  m22 = c;
}

void matrix4::SetRotationY(float angle) {
  SetIdentity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // The signs are swapped against the other two axes, keeping the same sense of turning: a
  // positive quarter turn takes +z to +x.
  m00 = c;
  m02 = -s;
  m20 = s;
  m22 = c;
}

void matrix4::SetRotationZ(float angle) {
  SetIdentity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A positive quarter turn takes +x to +y.
  m00 = c;
  m01 = s;
  m10 = -s;
  m11 = c;
}

void matrix4::SetPerspective(float fov, float aspect, float zNear, float zFar) {
  SetIdentity();
  const float t = std::tan(fov / 2.0f);
  m00 = 1.0f / (t * aspect);
  m11 = 1.0f / t;
  // The two depth terms need zNear and zFar to differ. With planes 1 and 101, m22 is 1.01 and m32
  // is -1.01: z = 1 gives 0, and z = 101 gives 101, which the division by w = 101 makes 1.
  m22 = zFar / (zFar - zNear);
  // Copies the view depth into w, with m33 cleared below so that nothing is added to it.
  m23 = 1.0f;
  m32 = -zNear * zFar / (zFar - zNear);
  m33 = 0.0f;
}

void matrix4::Transpose() {
  std::swap(m01, m10);
  std::swap(m02, m20);
  std::swap(m03, m30);
  std::swap(m12, m21);
  std::swap(m13, m31);
  std::swap(m23, m32);
}

matrix4 operator*(const matrix4& a, const matrix4& b) {
  float ea[4][4];
  float eb[4][4];
  float er[4][4];
  // Copied to arrays so that the product can be indexed; this relies on the header's assertion
  // that the object is its sixteen floats in row order.
  std::memcpy(ea, &a, sizeof ea);
  std::memcpy(eb, &b, sizeof eb);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      er[i][j] = ea[i][0] * eb[0][j] + ea[i][1] * eb[1][j] + ea[i][2] * eb[2][j] +
                 ea[i][3] * eb[3][j];
    }
  }
  matrix4 r;
  std::memcpy(&r, er, sizeof er);
  return r;
}

// Through a temporary, so that m *= m squares the matrix.
matrix4& matrix4::operator*=(const matrix4& b) {
  *this = *this * b;
  return *this;
}

}  // namespace math
