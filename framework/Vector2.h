// Single-precision 2D vector: positions, sizes and directions in screen and
// scene space (x to the right, y downwards, angles in radians).
#pragma once

namespace math {

class matrix3;

class vector2 {
 public:
  float x;
  float y;

  vector2() : x(0.0f), y(0.0f) {}
  vector2(float px, float py) : x(px), y(py) {}
  vector2(int px, int py) : x(static_cast<float>(px)), y(static_cast<float>(py)) {}
  vector2(const vector2&) = default;
  vector2& operator=(const vector2&) = default;

  float Dot(const vector2& v) const { return x * v.x + y * v.y; }
  float Length() const;
  float LengthSq() const { return x * x + y * y; }
  // Vectors shorter than 1e-7 (the zero vector among them) stay as they are,
  // so a caller never gets NaNs from a degenerate direction.
  vector2& Normalize();
  vector2& Rotate(float angle);

  vector2& operator+=(const vector2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  vector2& operator-=(const vector2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  vector2 operator-() const { return vector2(-x, -y); }
  bool operator!=(const vector2& v) const { return x != v.x || y != v.y; }
  bool operator==(const vector2& v) const { return !(*this != v); }
};

inline vector2 operator+(const vector2& a, const vector2& b) { return vector2(a.x + b.x, a.y + b.y); }
inline vector2 operator-(const vector2& a, const vector2& b) { return vector2(a.x - b.x, a.y - b.y); }
inline vector2 operator*(const vector2& v, float s) { return vector2(v.x * s, v.y * s); }
inline vector2 operator*(float s, const vector2& v) { return vector2(v.x * s, v.y * s); }

// The point transformed by the affine matrix, translation included.
vector2 operator*(const vector2& v, const matrix3& m);

}  // namespace math
