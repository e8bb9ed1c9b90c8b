// The "alpha" track: the alpha byte of its ARGB curve, set on the node
// without touching the node's colour bytes.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimAlpha : public AnimCurveTrack<std::uint32_t> {
 public:
  // Reads "ipol".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
