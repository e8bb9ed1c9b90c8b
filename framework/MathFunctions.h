// Small float helpers and the ARGB colour blend of the math library.
#pragma once

#include <cstdint>

namespace math {

// On equal values (and whenever the comparison fails) both give b.
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

// Each 8-bit channel of the ARGB colours blended on its own: t below 0 gives
// a, above 1 gives b, and the result is truncated, not rounded.
std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t);

}  // namespace math
