// The "Vector" element: one point, of a model's named points or of a hit
// polygon.
#pragma once

#include <string>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"

class VectorLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;

  const math::vector2& GetPoint() const { return point_; }
  int GetSort() const { return sort_; }
  // The attribute is there and reads as a number: the digit reader and the
  // integer reading agree.
  bool HasOwnSort() const { return ownSort_; }
  // "" when the point has no name.
  const std::string& GetId() const { return id_; }

 private:
  math::vector2 point_;
  int sort_ = 0;
  bool ownSort_ = false;
  std::string id_;
};
