// The "Models" element: a list of models. At its end the other names that
// its "Reference" elements gave are resolved, so a reference may name a
// model defined later in the list.
#pragma once

#include "framework/ILoadable.h"

class ModelsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
};
