// The "alpharef" track: alpha-test blending with the curve's value as the
// reference (blend mode 5, reference in bits 24-31).
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimAlphaRef : public AnimCurveTrack<std::int32_t> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
