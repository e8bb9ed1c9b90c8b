// The particle effect definitions by name, read from particle files, and
// every live effect. Live effects are ParticleSprites, placed in the scene by
// ParticleEmitter nodes; the manager owns the sprites, the node tree the
// emitters. Once a frame Update steps them and removes the finished ones,
// raising signal 17 with each finished effect's emitter and then releasing
// that emitter.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Random.h"
#include "framework/Singleton.h"

class ParticleEmitter;
class ParticleSprite;
class TransformNode;
struct ParticleDef;

class ParticleManager : public Singleton<ParticleManager> {
 public:
  // Spawn refuses a new effect while more than this many are live, so at
  // most one more than this are ever live.
  static constexpr std::size_t kMaxLiveBeforeSpawn = 20;

  ParticleManager();
  // Deletes every live sprite (an emitter still holding one forgets it),
  // then releases each definition's texture while the renderer exists.
  ~ParticleManager() override;

  // A new name stores the definition; a known one (names are compared case
  // by case) is overwritten in place, so effects already running take the
  // new values at once, their quads the new texture and blend too. The
  // manager takes over the definition's zone mask and texture reference.
  // The old mask is freed; the old texture is given back at the next
  // Update, since quads queued this frame may still draw with it.
  void AddDefinition(const char* name, ParticleDef&& definition);
  // Null when there is no such name.
  ParticleDef* FindDefinition(const char* name);
  std::size_t GetDefinitionCount() const { return definitions_.size(); }

  // A new emitter under parent (the renderer's root for null) at (x, y),
  // carrying a new effect of the named definition. Null, with nothing made,
  // for an unknown name or while more than kMaxLiveBeforeSpawn effects are
  // live.
  ParticleEmitter* Spawn(TransformNode* parent, const char* name, float x, float y);
  // The manager takes the sprite; null is ignored.
  void AddLive(ParticleSprite* sprite);
  std::size_t GetLiveCount() const { return live_.size(); }
  ParticleSprite* GetLive(std::size_t i) const { return i < live_.size() ? live_[i] : nullptr; }

  virtual void Update(float dt);

  // Every emission draws from this generator (default seed 4357).
  math::random& GetRandom() { return random_; }

 private:
  // Gives back the textures of overwritten definitions.
  void ReleaseRetiredTextures();

  // Each definition stays at its address for good: sprites point at it.
  std::map<std::string, std::unique_ptr<ParticleDef>> definitions_;
  std::vector<ParticleSprite*> live_;
  math::random random_;
  std::vector<std::uint32_t> retiredTextures_;
};
