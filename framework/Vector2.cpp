// 2D vector operations that need the math library, and the point transform.
#include "framework/Vector2.h"

#include <cmath>

#include "framework/Matrix3.h"

namespace math {

float vector2::Length() const { return std::sqrt(x * x + y * y); }

vector2& vector2::Normalize() {
  const float length = Length();
  if (length >= 1e-7f) {
    x /= length;
    y /= length;
  }
  return *this;
}

vector2& vector2::Rotate(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float nx = x * c - y * s;
  const float ny = x * s + y * c;
  x = nx;
  y = ny;
  return *this;
}

vector2 operator*(const vector2& v, const matrix3& m) {
  return vector2(v.x * m.m00 + v.y * m.m10 + m.m20, v.x * m.m01 + v.y * m.m11 + m.m21);
}

}  // namespace math
