// The rectangle's transform into another space.
#include "framework/Rect.h"

#include "framework/Matrix3.h"

namespace math {

rect rect::Transform(const matrix3& m) const {
  rect out;
  out.MakeEmpty();
  out.Extend(vector2(min.x, min.y) * m);
  out.Extend(vector2(min.x, max.y) * m);
  out.Extend(vector2(max.x, max.y) * m);
  out.Extend(vector2(max.x, min.y) * m);
  out.Finish();
  return out;
}

}  // namespace math
