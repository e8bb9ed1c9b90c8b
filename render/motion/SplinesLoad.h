// The root of an animation file: its Spline children's tracks become one
// chain, registered with the animation manager when the element ends.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/ILoadable.h"

class Animation;

class SplinesLoad : public ILoadable {
 public:
  static ILoadable* Create();
  // Tracks handed up and never registered (the walk stopped) go with it.
  ~SplinesLoad() override;
  // "loop".
  void Load(IData* parent, IElementLoad* element) override;
  // Numbers the target names in order of first appearance, links the
  // tracks in document order and registers the first.
  void End(IData* parent) override;
  // From a SplineLoad with a finished track; the track is taken over.
  void AddChild(IData* child) override;

  bool GetLoop() const { return loop_ != 0; }

 private:
  std::vector<Animation*> tracks_;
  std::uint8_t loop_ = 0;
};
