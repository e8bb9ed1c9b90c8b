// The "scale" track: the node's scale; a key without a "y" scales evenly.
#pragma once

#include "framework/Vector2.h"
#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimScale : public AnimCurveTrack<math::vector2> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
