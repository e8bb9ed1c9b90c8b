// The "particle" track: a step curve of values; when the value changes to a
// negative one, the emitter held in the node's state is stopped and
// forgotten.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;
class IParticleEmitter;

// The per-node state of a particle track.
struct AnimParticleState {
  IParticleEmitter* emitter;
  std::int32_t last;
};

class AnimParticle : public AnimCurveTrack<std::int32_t> {
 public:
  // Always step.
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;
  // No emitter, last value -1.
  void InitState(TransformNode* target) override;

  // Hands the track an emitter to stop on the node; false when the track has
  // no state there.
  bool SetEmitter(TransformNode* target, IParticleEmitter* emitter);
};
