#include "render/motion/Lerp.h"

#include <cmath>

float LerpFloat(float a, float b, float f) {
  if (f < 0.0f) return a;
  if (f > 1.0f) return b;
  return a + (b - a) * f;
}

math::vector2 LerpVector2(const math::vector2& a, const math::vector2& b, float f) {
  return math::vector2(LerpFloat(a.x, b.x, f), LerpFloat(a.y, b.y, f));
}

std::int32_t LerpInt(std::int32_t a, std::int32_t b, float f) {
  if (f < 0.0f) return a;
  if (f > 1.0f) return b;
  // No number to move by: stay at the start rather than convert a NaN.
  if (!(f >= 0.0f)) return a;
  // The difference of two ints needs 33 bits. Spans a float holds exactly
  // are scaled in float, as the curves always have been; wider ones in
  // double, so the step stays between a and b.
  const std::int64_t span = static_cast<std::int64_t>(b) - a;
  std::int64_t step;
  if (span >= -(1 << 24) && span <= (1 << 24))
    step = static_cast<std::int64_t>(std::trunc(static_cast<float>(span) * f));
  else
    step = static_cast<std::int64_t>(std::trunc(static_cast<double>(span) * static_cast<double>(f)));
  return static_cast<std::int32_t>(a + step);
}
