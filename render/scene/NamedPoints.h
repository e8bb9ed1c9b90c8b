// A model's named points: positions with a "sort" value each and, when the
// first point has a name, a name per point (null for a point without one).
#pragma once

#include <cstdint>

#include "framework/Vector2.h"

struct NamedPoints {
  math::vector2* points = nullptr;
  int* values = nullptr;
  char** names = nullptr;
  std::uint32_t count = 0;
};
