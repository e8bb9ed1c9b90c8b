// The "rotation" track: the node's rotation in radians.
#pragma once

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimRotation : public AnimCurveTrack<float> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
