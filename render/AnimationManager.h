// Animations playing on nodes. The tracks and the playing list come with the
// animation code.
#pragma once

#include "framework/Singleton.h"

class AnimationManager : public Singleton<AnimationManager> {
 public:
  AnimationManager();
  ~AnimationManager() override;
  virtual void Update();
};
