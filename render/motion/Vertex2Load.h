// The keys of one vertex of a "morph" spline.
#pragma once

#include <cstdint>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"

class AnimMorph;

class Vertex2Load : public ILoadable {
 public:
  static ILoadable* Create();
  // "id", the vertex.
  void Load(IData* parent, IElementLoad* element) override;
  // One key of "t", "x" and "y"; nothing outside a morph spline.
  void AddKey(float t, const math::vector2& value);

 private:
  AnimMorph* morph_ = nullptr;
  std::int32_t vertex_ = 0;
};
