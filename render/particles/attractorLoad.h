// The "attractor" element of a particle effect: the attracting point and its
// strength, and the influence and force types, OR-ed into the type flags.
#pragma once

#include "framework/ILoadable.h"

class attractorLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
