// The "gravity" element of a particle effect: its constant acceleration.
#pragma once

#include "framework/ILoadable.h"

class gravityLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
