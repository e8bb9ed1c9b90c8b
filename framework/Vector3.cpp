// 3D vector operations that need the math library, and the point transform.
#include "framework/Vector3.h"

#include <cmath>

#include "framework/Matrix4.h"

namespace math {

float vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

vector3& vector3::Normalize() {
  const float length = Length();
  if (length >= 1e-7f) {
    x /= length;
    y /= length;
    z /= length;
  }
  return *this;
}

vector3 operator*(const vector3& v, const matrix4& m) {
  return vector3(v.x * m.m00 + v.y * m.m10 + v.z * m.m20 + m.m30,
                 v.x * m.m01 + v.y * m.m11 + v.z * m.m21 + m.m31,
                 v.x * m.m02 + v.y * m.m12 + v.z * m.m22 + m.m32);
}

}  // namespace math
