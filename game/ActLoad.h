// The "Act" element of a policy: the next entry "id" of its permutation.
#pragma once

#include "framework/ILoadable.h"

class ActLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
