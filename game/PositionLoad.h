// The "Position" element of a level: the board's centre, "x" and "y".
#pragma once

#include "framework/ILoadable.h"

class PositionLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
