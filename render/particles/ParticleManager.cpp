/*
 * Keeps the effect definitions by name and steps the live effects. Spawn makes an emitter and a
 * sprite that point at each other and lists the sprite in live_; Update steps it until it reports
 * that it has finished, then unties the two, releases the emitter and deletes the sprite. Sprites
 * hold plain pointers to definitions, so a known name is overwritten in place and the sprites
 * using it are refreshed.
 */
#include "render/particles/ParticleManager.h"

#include "framework/SignalManager.h"
#include "render/device/Gfx.h"
#include "render/particles/ParticleDef.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleSprite.h"
#include "render/scene/TransformNode.h"

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager() {
  std::vector<ParticleSprite*> doomed;
  // The list is emptied before the first delete, so code reached from a destructor cannot find a
  // deleted sprite in it.
  doomed.swap(live_);
  for (ParticleSprite* sprite : doomed) {
    // The node tree owns the emitter, which may outlive this manager, so its pointer has to be
    // cleared before the sprite goes.
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner()))
      if (emitter->GetSprite() == sprite) emitter->SetSprite(nullptr);
    delete sprite;
  }
  ReleaseRetiredTextures();
  Gfx* gfx = Gfx::Current();
  for (auto& entry : definitions_)
    if (gfx) gfx->ReleaseTexture(entry.second->texture);
}

void ParticleManager::ReleaseRetiredTextures() {
  Gfx* gfx = Gfx::Current();
  for (std::uint32_t texture : retiredTextures_)
    if (gfx) gfx->ReleaseTexture(texture);
  retiredTextures_.clear();
}

// --- definitions --------------------------------------------------------------------

void ParticleManager::AddDefinition(const char* name, ParticleDef&& definition) {
  if (!name) return;
  auto found = definitions_.find(name);
  if (found == definitions_.end()) {
    definitions_.emplace(name, std::make_unique<ParticleDef>(std::move(definition)));
    // The move only copies the texture number. Left in place, it would make the loader's
    // destructor release the reference that the manager now holds.
    definition.texture = kNoTexture;
    return;
  }
  ParticleDef* stored = found->second.get();
  // A stored definition passed back in would otherwise retire the texture it still uses.
  if (stored == &definition) return;
  if (stored->texture != kNoTexture) retiredTextures_.push_back(stored->texture);
  *stored = std::move(definition);
  definition.texture = kNoTexture;
  for (ParticleSprite* sprite : live_)
    if (sprite->GetDefinition() == stored) sprite->RefreshQuads();
}

ParticleDef* ParticleManager::FindDefinition(const char* name) {
  if (!name) return nullptr;
  auto found = definitions_.find(name);
  return found == definitions_.end() ? nullptr : found->second.get();
}

// --- live effects -------------------------------------------------------------------

ParticleEmitter* ParticleManager::Spawn(TransformNode* parent, const char* name, float x, float y) {
  // With 20 effects live one more is still made; with 21 the call is refused.
  if (live_.size() > kMaxLiveBeforeSpawn) return nullptr;
  ParticleDef* definition = FindDefinition(name);
  if (!definition) return nullptr;
  ParticleEmitter* emitter = ParticleEmitter::Create(parent);
  emitter->SetPosition(math::vector2(x, y));
  auto* sprite = new ParticleSprite(emitter, definition);
  sprite->SetLayer(definition->sort);
  emitter->SetSprite(sprite);
  live_.push_back(sprite);
  return emitter;
}

void ParticleManager::AddLive(ParticleSprite* sprite) {
  if (sprite) live_.push_back(sprite);
}

void ParticleManager::Update(float dt) {
  // Last frame's quads have been drawn by now.
  ReleaseRetiredTextures();
  // By index, the size read again each time: signal 17's listeners may
  // spawn effects, which join the end of the list.
  for (std::size_t i = 0; i < live_.size();) {
    ParticleSprite* sprite = live_[i];
    if (!sprite->IsFinished()) {
      // An effect whose emitter is gone stops following its parent node too, as Update on the
      // sprite would otherwise go on reading that node's position.
      if (!sprite->GetOwner()) sprite->SetParent(nullptr);
      sprite->Update(dt);
      ++i;
      continue;
    }
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner())) {
      if (Signal* s = GetSignal(SIGNAL_PARTICLES_FINISHED)) (*s)(emitter);
      // A listener that released the emitter itself has left the sprite
      // without owner; one that kept a reference keeps an emitter that no
      // longer points at a sprite.
      if (sprite->GetOwner() == emitter) {
        // Both links are cut before Release. Should that destroy the emitter, its destructor finds
        // no sprite to stop.
        emitter->SetSprite(nullptr);
        sprite->SetOwner(nullptr);
        emitter->Release();
      }
    }
    // The next sprite slides into slot i, so i is not advanced here; doing so would skip that
    // sprite for a frame.
    live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    delete sprite;
  }
}
