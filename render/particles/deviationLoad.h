// The "deviation" element of a particle effect: the time and velocity
// wobbles.
#pragma once

#include "framework/ILoadable.h"

class deviationLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
