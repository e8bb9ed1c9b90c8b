// Live particle effects. The effects come with the particle code.
#pragma once

#include "framework/Singleton.h"

class ParticleManager : public Singleton<ParticleManager> {
 public:
  ParticleManager();
  ~ParticleManager() override;
  virtual void Update(float dt);
};
