// The "end" element of a particle effect: its colour, time and size at the
// end stage, after which it fades to nothing.
#pragma once

#include "framework/ILoadable.h"

class endLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
