// The saturating conversions to int and the ARGB colour blend.
#include "framework/MathFunctions.h"

#include <climits>
#include <cmath>

namespace math {

namespace {

// The low 8 bits of v * 255 truncated toward zero. A value no int can hold
// (a NaN from a zero-length stage, say) gives 0, as the processor's own
// conversion would, instead of an undefined conversion.
std::uint32_t ChannelBits(float v) {
  const float scaled = v * 255.0f;
  if (!(std::fabs(scaled) < 2147483648.0f)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu;
}

}  // namespace

int TruncToInt(double v) {
  if (!(v == v)) return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

int ClampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float va = static_cast<float>((a >> shift) & 0xFFu) / 255.0f;
    const float vb = static_cast<float>((b >> shift) & 0xFFu) / 255.0f;
    float v;
    if (t < 0.0f)
      v = va;
    else if (t > 1.0f)
      v = vb;
    else
      v = va + (vb - va) * t;
    out |= ChannelBits(v) << shift;
  }
  return out;
}

}  // namespace math
