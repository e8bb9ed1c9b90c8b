// The "position" track: the node's local position.
#pragma once

#include "framework/Vector2.h"
#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimPosition : public AnimCurveTrack<math::vector2> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
