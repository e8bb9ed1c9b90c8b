// The sprite that simulates and draws one particle effect: each step it
// emits particles at points of the definition's zone around its owner's
// world position, ages them through three colour and size stages, moves them
// and draws each living one as a quad. Particles live in world coordinates
// and do not follow the owner after birth. Every random number comes from
// ParticleManager's generator, in a fixed order, so a run repeats from its
// seed.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/Rect.h"
#include "framework/Vector2.h"
#include "render/device/Quad.h"
#include "render/scene/Sprite.h"

struct ParticleDef;

struct Particle {
  // The birth position, which the spring pulls toward.
  math::vector2 start;
  math::vector2 position;
  // Units a second.
  math::vector2 velocity;
  std::uint32_t colour;
  // The edge of its square.
  float size;
  // Seconds left.
  float life;
  // A random offset of the time wobble.
  float phase;
  // The life it was born with.
  float lifetime;
  // The square that is drawn.
  math::rect rect;
};

class ParticleSprite : public Sprite {
 public:
  // Steps of this length, when a wobble is on, so the wobble does not depend
  // on the frame rate.
  static constexpr float kFixedStep = 0.025f;

  // The definition is not owned (ParticleManager keeps it). Its limit at
  // this point, at most ParticleDef::kMaxLimit, is the sprite's capacity for
  // good: a definition that later asks for more is held to it. A burst
  // definition (intensity 0) emits its limit here.
  ParticleSprite(TransformNode* owner, ParticleDef* definition);
  ~ParticleSprite() override;

  // Each living particle's quad, in the order of the records (the soonest
  // to die first); the owner's colour plays no part, the alpha multiplier
  // does.
  void Draw() override;
  // Only the depth key follows the owner: particles are placed in world
  // coordinates already.
  void SetTransform(const math::matrix3& world) override;

  // Once a frame. With a wobble on, as many fixed steps as the time covers;
  // otherwise one step of dt.
  using Sprite::Update;
  void Update(float dt);
  // Ends the emission; the effect is finished once its last particle dies.
  void Stop() { runningRate_ = 0.0f; }
  void Start() {}
  void SetPaused(bool paused) { (void)paused; }
  // Emits nothing more (stopped, ownerless, or a burst) and a step has
  // ended with no living particle.
  bool IsFinished() const { return runningRate_ == 0.0f && emptied_ != 0 && count_ == 0; }
  // The alpha byte of argb / 255 scales every particle's alpha; the rest of
  // argb is not used.
  void SetColor(std::uint32_t argb);
  // A node whose movement the living particles follow from now on; null
  // for none.
  void SetParent(TransformNode* node);
  ParticleDef* GetDefinition() const { return definition_; }
  // Also takes the definition's texture and blend and waits for a step to
  // find the effect empty again.
  void SetDefinition(ParticleDef* definition);
  // Every quad takes the definition's texture and blend again (after the
  // definition has been overwritten in place).
  void RefreshQuads();

  std::uint32_t GetCount() const { return count_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  const Particle* GetParticles() const { return particles_.get(); }
  float GetAlphaMultiplier() const { return alphaMultiplier_; }
  float GetRunningRate() const { return runningRate_; }
  float GetStepTime() const { return stepTime_; }
  float GetRemainder() const { return remainder_; }
  const math::vector2& GetEmitterPosition() const { return emitterPosition_; }

 private:
  // The definition's limit held to the capacity.
  std::uint32_t Limit() const;
  // dt 0 is the burst: limit particles at once.
  void Emit(float dt);
  void Step(float dt);
  // The particle's colour and size at age fraction f.
  void Age(Particle& p, float f) const;

  ParticleDef* definition_;
  TransformNode* parent_ = nullptr;
  math::vector2 parentPosition_{0.0f, 0.0f};
  float remainder_ = 0.0f;
  std::unique_ptr<Particle[]> particles_;
  std::unique_ptr<Quad[]> quads_;
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
  math::vector2 emitterPosition_{0.0f, 0.0f};
  std::uint8_t emptied_ = 0;
  std::uint8_t fixedStep_ = 0;
  float stepTime_ = 0.0f;
  float runningRate_ = 0.0f;
  float alphaMultiplier_ = 1.0f;
};
