// The "velocity" element of a particle effect: the start velocity, its
// angles, spread and friction, and the velocity type, OR-ed into the type
// flags.
#pragma once

#include "framework/ILoadable.h"

class velocityLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
