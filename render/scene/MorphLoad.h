// The "Morph" element of a model: a morph sprite's image (its Sprite child;
// a later one replaces an earlier one), grid and morph class.
#pragma once

#include <string>

#include "framework/ILoadable.h"
#include "render/scene/ModelDefinition.h"

class SpriteLoad;

class MorphLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void AddChild(IData* child) override;

  // The record with its strings and image; the loader keeps nothing.
  MorphRecord TakeRecord();

 private:
  SpriteLoad* sprite_ = nullptr;
  int cellsX_ = 0, cellsY_ = 0;
  bool hasClass_ = false, hasData_ = false;
  std::string className_, data_;
};
