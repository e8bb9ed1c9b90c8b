// The "middle" element of a particle effect: its colour, time and size at
// the middle stage.
#pragma once

#include "framework/ILoadable.h"

class middleLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
