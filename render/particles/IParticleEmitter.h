// What the particle track does to an emitter it holds: stop it. The
// particle code's emitters implement it.
#pragma once

class IParticleEmitter {
 public:
  virtual void Stop() = 0;

 protected:
  ~IParticleEmitter() = default;
};
