// Sound effects. The sounds come with the audio code.
#pragma once

#include "framework/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
 public:
  SoundManager();
  ~SoundManager() override;
  virtual void Update(float dt);
};
