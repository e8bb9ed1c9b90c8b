// The "sort" track: a step curve of layers, set on the node (lowest,
// recursively) only when the value changes.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

// The per-node state of a sort track.
struct AnimSortState {
  std::int32_t last;
};

class AnimSort : public AnimCurveTrack<std::int32_t> {
 public:
  // Always step.
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
  // Last value 0x80000000, which no layer of a file takes.
  void InitState(TransformNode* target) override;
};
