/*
 * Emits the events of the keys that playback has passed on a node. InitState has to run first, as
 * Apply does nothing without the state block, which is looked up by node and track. Apply compares
 * the key reached now with the one recorded there and emits those in between.
 */
#include "render/motion/AnimEvent.h"

#include <new>

#include "framework/IElementLoad.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimEvent::Create(IElementLoad*) { return new AnimEvent(); }

void AnimEvent::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  const char* name = nullptr;
  element->GetString("x", &name);
  AddKey(t, AnimationManager::Instance()->FindEventValue(name, "xx"));
}

void AnimEvent::InitState(TransformNode* target) {
  void* block = target->AllocAnimState(this, sizeof(AnimEventState));
  new (block) AnimEventState{-1};
}

std::int32_t AnimEvent::KeyIndexAt(float t) const {
  const std::int32_t count = static_cast<std::int32_t>(GetCount());
  if (t < 0.0f) return 0;
  // The count lies one past the last index, so a time beyond 1 differs from having reached the
  // last key.
  if (t > 1.0f) return count;
  const Key* keys = GetKeys();
  std::int32_t reached = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (keys[i].t <= t) reached = i;
  return reached;
}

void AnimEvent::Apply(float t, TransformNode* target) {
  auto* state = static_cast<AnimEventState*>(target->GetAnimState(this));
  if (!state) return;
  const std::int32_t reached = KeyIndexAt(t);
  const std::int32_t last = state->lastFired;
  if (reached == last) return;
  // Recorded before the events go out: a listener may stop the animation,
  // which frees this state.
  state->lastFired = reached;
  const std::int32_t count = static_cast<std::int32_t>(GetCount());
  const Key* keys = GetKeys();
  // From 0 to 2 this emits keys 1 and 2; when time runs back it emits nothing, but the lowered
  // record lets those keys fire again. The bounds skip the count itself and an empty curve's 0.
  for (std::int32_t i = last + 1; i <= reached; ++i)
    if (i >= 0 && i < count) AnimationManager::Instance()->EmitEvent(keys[i].value);
}
