// The node that places one particle effect in the scene: a Model that draws
// only its ParticleSprite and hands it its alpha, layer and transform. The
// emitter is dynamic, so the effect's depth key follows its world y. The
// sprite belongs to ParticleManager; an emitter destroyed while its effect
// runs stops the effect, which ends by itself in world space.
#pragma once

#include <cstdint>

#include "render/particles/IParticleEmitter.h"
#include "render/scene/Model.h"

class ParticleSprite;

class ParticleEmitter : public Model, public IParticleEmitter {
 public:
  ParticleEmitter();
  // Stops the sprite and leaves it without owner.
  ~ParticleEmitter() override;

  // Under parent, or under the renderer's root for null.
  static ParticleEmitter* Create(TransformNode* parent);

  // Not owned.
  void SetSprite(ParticleSprite* sprite) { sprite_ = sprite; }
  ParticleSprite* GetSprite() const { return sprite_; }
  // Ends the effect's emission; what is alive dies out.
  void Stop() override;
  void Start();
  void SetPaused(bool paused);
  // The living particles follow the node's movement.
  void SetSpriteParent(TransformNode* node);
  // Updates of 0.025 s while the time they cover (summed as floats) is
  // below seconds: 0.05 runs two, 0.06 three.
  void Prewarm(float seconds);

  // Only the alpha byte counts: the particles' alpha is scaled by A / 255.
  void SetColor(std::uint32_t argb, int mode) override;
  // The sprite's layer; lowest and recursive play no part.
  void SetLayer(int layer, bool lowest, bool recursive) override;
  // The sprite's depth key; 0 without a sprite.
  int GetLayer(bool lowest, bool recursive) const override;
  void OnTransformChanged() override;
  // The sprite alone goes to the draw list.
  bool Collect(Gfx* gfx) override;

 private:
  ParticleSprite* sprite_ = nullptr;
};
