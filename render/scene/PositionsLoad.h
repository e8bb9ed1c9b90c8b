// The "Positions" element: named points of the enclosing model that share a
// "sort" value unless they carry their own.
#pragma once

#include "framework/ILoadable.h"

class ModelLoad;

class PositionsLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // Vectors go on to the model; anything else, and anything outside a
  // model, is ignored.
  void AddChild(IData* child) override;

 private:
  ModelLoad* model_ = nullptr;
  int sort_ = 0;
};
