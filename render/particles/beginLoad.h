// The "begin" element of a particle effect: its colour, time and size at
// birth.
#pragma once

#include "framework/ILoadable.h"

class beginLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
