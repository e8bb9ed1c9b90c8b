// Axis-aligned rectangle, the bounding box of sprites, models and panels.
// Every edge belongs to the rectangle. The empty state (min far right and
// below, max far left and above) lets a run of Extend calls build a bounding
// box from nothing.
#pragma once

#include "framework/Vector2.h"

namespace math {

class matrix3;

class rect {
 public:
  static constexpr float kEmptyMin = 1e37f;
  static constexpr float kEmptyMax = -1e37f;

  vector2 min;  // (x0, y0)
  vector2 max;  // (x1, y1)

  rect() {}
  rect(const vector2& pmin, const vector2& pmax) : min(pmin), max(pmax) {}
  rect(float x0, float y0, float x1, float y1) : min(x0, y0), max(x1, y1) {}
  rect(const rect&) = default;
  rect& operator=(const rect&) = default;

  void Set(const vector2& pmin, const vector2& pmax) {
    min = pmin;
    max = pmax;
  }
  void Set(float x0, float y0, float x1, float y1) {
    min = vector2(x0, y0);
    max = vector2(x1, y1);
  }
  void Set(int x0, int y0, int x1, int y1) {
    min = vector2(x0, y0);
    max = vector2(x1, y1);
  }

  void MakeEmpty() {
    min = vector2(kEmptyMin, kEmptyMin);
    max = vector2(kEmptyMax, kEmptyMax);
  }
  // The four tests are independent, so the first point taken into an empty
  // rect sets both corners.
  void Extend(float x, float y) {
    if (x < min.x) min.x = x;
    if (y < min.y) min.y = y;
    if (x > max.x) max.x = x;
    if (y > max.y) max.y = y;
  }
  void Extend(const vector2& p) { Extend(p.x, p.y); }
  void Extend(int x, int y) { Extend(static_cast<float>(x), static_cast<float>(y)); }
  // Closes a run of Extend calls; the box is complete as it stands.
  void Finish() {}

  bool Contains(float x, float y) const {
    return min.x <= x && x <= max.x && min.y <= y && y <= max.y;
  }
  bool Contains(const vector2& p) const { return Contains(p.x, p.y); }

  vector2& GetMin() { return min; }
  const vector2& GetMin() const { return min; }
  vector2& GetMax() { return max; }
  const vector2& GetMax() const { return max; }
  float GetWidth() const { return max.x - min.x; }
  float GetHeight() const { return max.y - min.y; }
  vector2 GetCenter() const { return vector2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }

  rect Offset(float dx, float dy) const {
    return rect(min.x + dx, min.y + dy, max.x + dx, max.y + dy);
  }
  // The bounding rect of the four corners carried through the matrix.
  rect Transform(const matrix3& m) const;
};

}  // namespace math
