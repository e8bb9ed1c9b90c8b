// The quad operations the text code places its glyphs with: texture
// coordinates, corners carried through a matrix (with or without cutting
// them to whole pixels), depth and colour.
#pragma once

#include <cmath>
#include <cstdint>

#include "framework/Matrix3.h"
#include "framework/Rect.h"
#include "render/Quad.h"

namespace textquad {

inline void SetUV(Quad& q, float left, float top, float right, float bottom) {
  q.v[0].u = left;
  q.v[0].v = top;
  q.v[1].u = right;
  q.v[1].v = top;
  q.v[2].u = left;
  q.v[2].v = bottom;
  q.v[3].u = right;
  q.v[3].v = bottom;
}

// Corners top-left, top-right, bottom-left, bottom-right through the matrix,
// then half a pixel further so that texels meet pixel centres.
inline void TransformRect(Quad& q, const math::rect& r, const math::matrix3& m, bool snap) {
  const float xs[4] = {r.min.x, r.max.x, r.min.x, r.max.x};
  const float ys[4] = {r.min.y, r.min.y, r.max.y, r.max.y};
  for (int i = 0; i < 4; ++i) {
    float x = xs[i] * m.m00 + ys[i] * m.m10 + m.m20;
    float y = xs[i] * m.m01 + ys[i] * m.m11 + m.m21;
    if (snap) {
      x = std::trunc(x);
      y = std::trunc(y);
    }
    q.v[i].x = x + 0.5f;
    q.v[i].y = y + 0.5f;
  }
}

inline void SetZ(Quad& q, float z) {
  for (QuadVertex& v : q.v) v.z = z;
}

inline void SetColor(Quad& q, std::uint32_t argb) {
  for (QuadVertex& v : q.v) v.color = argb;
}

}  // namespace textquad
