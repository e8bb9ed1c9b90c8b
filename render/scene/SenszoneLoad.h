// The "Senszone" element: a model's convex hit polygon, one Vector child a
// point, in order (clockwise on screen).
#pragma once

#include <memory>
#include <vector>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"

class Senszone;

class SenszoneLoad : public ILoadable {
 public:
  SenszoneLoad();
  ~SenszoneLoad() override;
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void AddChild(IData* child) override;
  // Builds the polygon.
  void End(IData* parent) override;

  // The polygon, handed over to the caller; null before the end or once
  // taken.
  Senszone* TakeZone();

 private:
  std::vector<math::vector2> points_;
  std::unique_ptr<Senszone> zone_;
};
