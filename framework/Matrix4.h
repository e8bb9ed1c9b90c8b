// The 4x4 matrix the renderer keeps its world and projection matrices in:
// row vectors, row-major, translation in row 3, left-handed (the Direct3D
// conventions). The object's bytes are the sixteen floats in row order, so
// copying the whole object gives the array a graphics interface expects.
#pragma once

#include <type_traits>

#include "framework/Vector3.h"

namespace math {

class matrix4 {
 public:
  float m00, m01, m02, m03;
  float m10, m11, m12, m13;
  float m20, m21, m22, m23;
  float m30, m31, m32, m33;

  // Left unset.
  matrix4() {}
  explicit matrix4(bool identity) {
    if (identity) SetIdentity();
  }

  void SetIdentity();
  // Row 3 only; everything else is left as it is.
  void SetTranslation(const vector3& v) {
    m30 = v.x;
    m31 = v.y;
    m32 = v.z;
  }
  vector3 GetTranslation() const { return vector3(m30, m31, m32); }
  // The identity with the vector on the diagonal.
  void SetScale(const vector3& v);
  // Rotations about one axis, each written onto the identity; a positive
  // angle turns clockwise when looking along the axis toward the origin.
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  // Left-handed perspective projection from the vertical field of view:
  // depth maps to 0 at the near plane and 1 at the far plane.
  void SetPerspective(float fov, float aspect, float zNear, float zFar);
  // In place.
  void Transpose();

  matrix4& operator*=(const matrix4& b);
};

matrix4 operator*(const matrix4& a, const matrix4& b);

static_assert(std::is_standard_layout<matrix4>::value && std::is_trivially_copyable<matrix4>::value &&
                  sizeof(matrix4) == 16 * sizeof(float),
              "a matrix4 is its sixteen floats in row order");

}  // namespace math
