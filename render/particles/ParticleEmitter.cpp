/*
 * Passes the calls made on a scene node through to the particle sprite it carries. Each forwarding
 * method tests sprite_ first, because ParticleManager clears it when the effect has finished,
 * while the node may live on if someone else holds a reference.
 */
#include "render/particles/ParticleEmitter.h"

#include "render/device/Gfx.h"
#include "render/particles/ParticleSprite.h"

ParticleEmitter::ParticleEmitter() { SetDynamic(true, true); }

ParticleEmitter::~ParticleEmitter() {
  if (!sprite_) return;
  sprite_->Stop();
  // The manager goes on updating the sprite after this node is gone, so the sprite must not keep a
  // pointer to it. A sprite without owner emits nothing more.
  sprite_->SetOwner(nullptr);
  sprite_ = nullptr;
}

ParticleEmitter* ParticleEmitter::Create(TransformNode* parent) {
  auto* emitter = new ParticleEmitter();
  emitter->SetParent(parent, false);
  return emitter;
}

void ParticleEmitter::Stop() {
  if (sprite_) sprite_->Stop();
}

void ParticleEmitter::Start() {
  if (sprite_) sprite_->Start();
}

void ParticleEmitter::SetPaused(bool paused) {
  if (sprite_) sprite_->SetPaused(paused);
}

void ParticleEmitter::SetSpriteParent(TransformNode* node) {
  if (sprite_) sprite_->SetParent(node);
}

void ParticleEmitter::Prewarm(float seconds) {
  if (!sprite_) return;
  for (float covered = 0.0f; covered < seconds; covered += ParticleSprite::kFixedStep)
    sprite_->Update(ParticleSprite::kFixedStep);
}

void ParticleEmitter::SetColor(std::uint32_t argb, int) {
  if (sprite_) sprite_->SetColor(argb);
}

void ParticleEmitter::SetLayer(int layer, bool, bool) {
  if (sprite_) sprite_->SetLayer(layer);
}

int ParticleEmitter::GetLayer(bool, bool) const { return sprite_ ? sprite_->GetLayer(false) : 0; }

void ParticleEmitter::OnTransformChanged() {
  if (sprite_) sprite_->SetTransform(GetWorldMatrix());
}

bool ParticleEmitter::Collect(Gfx* gfx) {
  if (sprite_) gfx->AddToDrawList(sprite_);
  return true;
}
