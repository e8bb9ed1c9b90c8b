// The "event" track: keys of event values; applying it emits (signal 11) the
// events of the keys passed since it was last applied on the node.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

// The per-node state of an event track.
struct AnimEventState {
  std::int32_t lastFired;
};

class AnimEvent : public AnimCurveTrack<std::int32_t> {
 public:
  // Always step.
  static Animation* Create(IElementLoad* spline);
  // "x" is an event name, numbered through the animation manager's table.
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
  // Nothing fired yet (-1).
  void InitState(TransformNode* target) override;

  // The key reached at t: 0 before any key, the count past the end.
  std::int32_t KeyIndexAt(float t) const;
};
