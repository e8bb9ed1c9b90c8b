// A convex polygon used as a model's hit zone. The points are kept as the
// model file gives them; Transform carries them into world space and builds
// one edge line per edge, which Contains and Intersects test against. With
// x to the right and y downwards the inside test accepts points only in a
// polygon whose points run clockwise on screen.
#pragma once

#include <cstdint>

#include "framework/Vector2.h"

namespace math {
class matrix3;
class rect;
}  // namespace math

class Senszone {
 public:
  Senszone() {}
  Senszone(const Senszone& other);
  Senszone& operator=(const Senszone& other);
  ~Senszone();

  // Makes room for n points; points already held are dropped.
  void Alloc(std::uint32_t n);
  // An index past the last point is ignored.
  void SetPoint(std::uint32_t i, const math::vector2& p);
  // Closes the list of points; the polygon is complete as it stands.
  void Finish() {}

  // Must run before Contains and Intersects.
  void Transform(const math::matrix3& m);
  // A point on an edge is inside; a polygon without points contains every
  // point.
  bool Contains(float x, float y) const;
  bool Contains(const math::vector2& p) const { return Contains(p.x, p.y); }
  bool Intersects(const math::rect& r) const;
  // Queues the closed outline of the transformed points as lines. It draws
  // through the renderer, so its definition lives with the renderer.
  void DebugDraw(std::uint32_t colour) const;

  std::uint32_t GetCount() const { return count; }
  const math::vector2* GetPoints() const { return points; }
  const math::vector2* GetNormals() const { return normals; }
  const float* GetDistances() const { return distances; }
  const math::vector2* GetTransformed() const { return transformed; }

 private:
  void Release();
  void CopyFrom(const Senszone& other);

  math::vector2* points = nullptr;  // as defined, in the model's space
  std::uint32_t count = 0;
  math::vector2* normals = nullptr;  // one per edge, after Transform
  float* distances = nullptr;        // one per edge
  math::vector2* transformed = nullptr;
};
