// The whole math library in one include: vectors, matrices, rectangles, the
// hit polygon, the float and colour helpers and the random generator.
#pragma once

#include "framework/MathFunctions.h"
#include "framework/Matrix3.h"
#include "framework/Matrix4.h"
#include "framework/Random.h"
#include "framework/Rect.h"
#include "framework/Senszone.h"
#include "framework/Vector2.h"
#include "framework/Vector3.h"
