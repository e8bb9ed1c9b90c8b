/*
 * Stops a particle emitter when the track's value turns negative. InitState makes the node's
 * state, SetEmitter then puts an emitter in it, and Apply acts on changes of the stepped value.
 */
#include "render/motion/AnimParticle.h"

#include <new>

#include "render/motion/AnimationKeys.h"
#include "render/particles/IParticleEmitter.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimParticle::Create(IElementLoad*) { return new AnimParticle(); }

void AnimParticle::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Int(element, "x"));
}

void AnimParticle::InitState(TransformNode* target) {
  void* block = target->AllocAnimState(this, sizeof(AnimParticleState));
  // Starting at -1 means that a curve opening with -1 shows no change and stops nothing.
  new (block) AnimParticleState{nullptr, -1};
}

bool AnimParticle::SetEmitter(TransformNode* target, IParticleEmitter* emitter) {
  auto* state = target ? static_cast<AnimParticleState*>(target->GetAnimState(this)) : nullptr;
  if (!state) return false;
  // An emitter held before is replaced without being stopped.
  state->emitter = emitter;
  return true;
}

void AnimParticle::Apply(float t, TransformNode* target) {
  auto* state = static_cast<AnimParticleState*>(target->GetAnimState(this));
  if (!state || IsEmpty()) return;
  const std::int32_t value = GetStep(t);
  if (value == state->last) return;
  state->last = value;
  if (value < 0 && state->emitter) {
    IParticleEmitter* emitter = state->emitter;
    // Cleared before Stop, so a later change from -1 to -2 finds no emitter to stop again.
    state->emitter = nullptr;
    emitter->Stop();
  }
}
