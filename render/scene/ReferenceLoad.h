// The "Reference" element: one more name ("id") for an existing model
// ("ref"), resolved at the end of the enclosing "Models" element.
#pragma once

#include "framework/ILoadable.h"

class ReferenceLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
