// The 3x3 matrix that holds a node's 2D affine transform. Points are row
// vectors, (x, y, 1) times the matrix: rows 0 and 1 hold rotation and scale,
// row 2 the translation. Column 2 stays (0, 0, 1) in every matrix the engine
// builds and is never read when a point is transformed. A times B applies A
// first, so a node's world matrix is its local matrix times its parent's.
#pragma once

#include <type_traits>

#include "framework/Vector2.h"

namespace math {

class matrix3 {
 public:
  float m00, m01, m02;
  float m10, m11, m12;
  float m20, m21, m22;

  // Left unset, like every plain value the hot transform code fills itself.
  matrix3() {}
  explicit matrix3(bool identity) {
    if (identity) SetIdentity();
  }

  void SetIdentity();
  // Translation only; the linear part is left as it is.
  void SetTranslation(const vector2& v) {
    m20 = v.x;
    m21 = v.y;
  }
  vector2 GetTranslation() const { return vector2(m20, m21); }
  // Writes the four linear elements only; callers start from the identity.
  void SetRotation(float angle);
  // Scales rows 0 and 1, so the scale applies before whatever the matrix
  // already holds.
  void Scale(const vector2& v);
  float Determinant2x2() const { return m00 * m11 - m01 * m10; }
  // Inverts the affine form in place. A singular linear part (determinant
  // exactly 0) gives false and leaves the matrix untouched.
  bool Invert();
  // A direction carried through the matrix's rotation only: rows 0 and 1 are
  // normalised first, and the translation is not applied.
  vector2 RotateVector(float x, float y) const;

  matrix3& operator*=(const matrix3& b);
};

matrix3 operator*(const matrix3& a, const matrix3& b);

static_assert(std::is_standard_layout<matrix3>::value && sizeof(matrix3) == 9 * sizeof(float),
              "a matrix3 is its nine floats in row order");

}  // namespace math
