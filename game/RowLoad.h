// The "Row" element: its text "val" (empty when absent) goes to the
// enclosing Array, Activity or Card; under any other element it does
// nothing.
#pragma once

#include "framework/ILoadable.h"

class RowLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
