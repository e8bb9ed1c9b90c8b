// The "LevelText" element of a level: the text "val" shown by the gameplay
// pane's first control whose name begins with "text".
#pragma once

#include "framework/ILoadable.h"

class LevelTextLoad : public ILoadable {
 public:
  // Wide characters kept, the terminator included.
  static constexpr int kMaxText = 1024;

  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
