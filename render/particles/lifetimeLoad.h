// The "lifetime" element of a particle effect: the mean life of a particle
// and its spread.
#pragma once

#include "framework/ILoadable.h"

class lifetimeLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
