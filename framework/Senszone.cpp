// The hit polygon: its arrays, its transform into world space and the tests.
#include "framework/Senszone.h"

#include <algorithm>

#include "framework/Matrix3.h"
#include "framework/Rect.h"

Senszone::Senszone(const Senszone& other) { CopyFrom(other); }

Senszone& Senszone::operator=(const Senszone& other) {
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

Senszone::~Senszone() { Release(); }

void Senszone::Release() {
  delete[] points;
  delete[] normals;
  delete[] distances;
  delete[] transformed;
  points = nullptr;
  normals = nullptr;
  distances = nullptr;
  transformed = nullptr;
  count = 0;
}

void Senszone::CopyFrom(const Senszone& other) {
  Alloc(other.count);
  std::copy(other.points, other.points + count, points);
  std::copy(other.normals, other.normals + count, normals);
  std::copy(other.distances, other.distances + count, distances);
  std::copy(other.transformed, other.transformed + count, transformed);
}

void Senszone::Alloc(std::uint32_t n) {
  Release();
  if (n == 0) return;
  points = new math::vector2[n];
  normals = new math::vector2[n];
  distances = new float[n]();
  transformed = new math::vector2[n];
  count = n;
}

void Senszone::SetPoint(std::uint32_t i, const math::vector2& p) {
  if (i < count) points[i] = p;
}

void Senszone::Transform(const math::matrix3& m) {
  if (count == 0) return;
  for (std::uint32_t i = 0; i < count; ++i) transformed[i] = points[i] * m;
  // Edge i runs from point i to point i+1, the last one back to point 0.
  for (std::uint32_t i = 0; i < count; ++i) {
    const math::vector2 next = i + 1 < count ? transformed[i + 1] : points[0] * m;
    const math::vector2 e = transformed[i] - next;
    normals[i] = math::vector2(e.y, -e.x);
    distances[i] = -normals[i].Dot(transformed[i]);
  }
}

bool Senszone::Contains(float x, float y) const {
  const math::vector2 p(x, y);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (normals[i].Dot(p) + distances[i] < 0.0f) return false;
  }
  return true;
}

bool Senszone::Intersects(const math::rect& r) const {
  const math::vector2 corners[4] = {math::vector2(r.min.x, r.min.y),
                                    math::vector2(r.max.x, r.min.y),
                                    math::vector2(r.max.x, r.max.y),
                                    math::vector2(r.min.x, r.max.y)};
  // Separated by one of the polygon's own edges.
  for (std::uint32_t i = 0; i < count; ++i) {
    bool allOutside = true;
    for (const math::vector2& c : corners) {
      if (normals[i].Dot(c) + distances[i] >= 0.0f) {
        allOutside = false;
        break;
      }
    }
    if (allOutside) return false;
  }
  // Separated along one of the rect's axes. Without points the polygon lies
  // on every side at once, so it meets no rect.
  bool left = true, right = true, above = true, below = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    const math::vector2& t = transformed[i];
    left = left && t.x < r.min.x;
    right = right && t.x > r.max.x;
    above = above && t.y < r.min.y;
    below = below && t.y > r.max.y;
  }
  return !(left || right || above || below);
}
