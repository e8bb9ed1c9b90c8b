// Clamped interpolations shared by the animation curves and the particles:
// a fraction below 0 gives the first value, above 1 the second.
#pragma once

#include <cstdint>

#include "framework/Vector2.h"

float LerpFloat(float a, float b, float f);
// Per component, as (b - a) f + a.
math::vector2 LerpVector2(const math::vector2& a, const math::vector2& b, float f);
// a + (b - a) f truncated toward zero, so a step of one is only reached at
// f = 1.
std::int32_t LerpInt(std::int32_t a, std::int32_t b, float f);
