// The "spring" element of a particle effect: the pull of each particle
// toward its birth point.
#pragma once

#include "framework/ILoadable.h"

class springLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
