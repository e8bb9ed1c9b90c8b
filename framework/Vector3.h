// Single-precision 3D vector, used by the cloth and rope simulation.
#pragma once

namespace math {

class matrix4;

class vector3 {
 public:
  float x;
  float y;
  float z;

  vector3() : x(0.0f), y(0.0f), z(0.0f) {}
  vector3(float px, float py, float pz) : x(px), y(py), z(pz) {}
  vector3(const vector3&) = default;
  vector3& operator=(const vector3&) = default;

  float Dot(const vector3& v) const { return x * v.x + y * v.y + z * v.z; }
  float Length() const;
  float LengthSq() const { return x * x + y * y + z * z; }
  // Vectors shorter than 1e-7 stay as they are.
  vector3& Normalize();

  vector3& operator+=(const vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  vector3& operator-=(const vector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  vector3 operator-() const { return vector3(-x, -y, -z); }
  bool operator!=(const vector3& v) const { return x != v.x || y != v.y || z != v.z; }
  bool operator==(const vector3& v) const { return !(*this != v); }
};

inline vector3 operator+(const vector3& a, const vector3& b) {
  return vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline vector3 operator-(const vector3& a, const vector3& b) {
  return vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline vector3 operator*(const vector3& v, float s) { return vector3(v.x * s, v.y * s, v.z * s); }
inline vector3 operator*(float s, const vector3& v) { return vector3(v.x * s, v.y * s, v.z * s); }

// The first three components of (x, y, z, 1) times the matrix; no divide by w.
vector3 operator*(const vector3& v, const matrix4& m);

}  // namespace math
