// Small float helpers, the saturating conversions to int and the ARGB colour
// blend of the math library.
#pragma once

#include <cstdint>

namespace math {

// On equal values (and whenever the comparison fails) both give b.
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

// v cut toward zero and held inside the int range, so that a value from far
// off (or a NaN, which gives 0) never makes the conversion undefined.
int TruncToInt(double v);
// v held inside the int range.
int ClampToInt(long long v);

// Each 8-bit channel of the ARGB colours blended on its own: t below 0 gives
// a, above 1 gives b, and the result is truncated, not rounded.
std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t);

}  // namespace math
