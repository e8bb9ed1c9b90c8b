// The "Particles" element, the root of a particle file: it only holds the
// Particle elements.
#pragma once

#include "framework/ILoadable.h"

class ParticlesLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
