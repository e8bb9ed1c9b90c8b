// The "Rect" element of a model: its bounds rectangle and layer.
#pragma once

#include "framework/ILoadable.h"
#include "framework/Rect.h"

class RectLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;

  const math::rect& GetRect() const { return rect_; }
  int GetSort() const { return sort_; }

 private:
  math::rect rect_{0.0f, 0.0f, 0.0f, 0.0f};
  int sort_ = 0;
};
