// The "mod_position" track: an offset along and across the path of the node's
// mover, x from the start (0) to the target (1), y across.
#pragma once

#include "framework/Vector2.h"
#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimModulatePosition : public AnimCurveTrack<math::vector2> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
