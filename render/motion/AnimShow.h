// The "show" track: 0 hides the node, 1 shows it, other values leave it.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimShow : public AnimCurveTrack<std::int32_t> {
 public:
  // Always linear: between 1 and 0 the value stays 1 until the end.
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
};
