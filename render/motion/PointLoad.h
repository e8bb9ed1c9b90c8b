// One key: read by the enclosing Spline's track, or added to the enclosing
// Vertex2's vertex curve.
#pragma once

#include "framework/ILoadable.h"

class PointLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
