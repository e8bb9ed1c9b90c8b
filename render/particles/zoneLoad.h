// The "zone" element of a particle effect: the size of the emission zone
// (0 stands for 10) and the mask picture its points come from.
#pragma once

#include "framework/ILoadable.h"

class zoneLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
