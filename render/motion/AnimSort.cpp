/*
 * Sets a node's layer from a stepped curve, remembering the last value in a state block that
 * InitState has to make before Apply can work.
 */
#include "render/motion/AnimSort.h"

#include <limits>
#include <new>

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimSort::Create(IElementLoad*) { return new AnimSort(); }

void AnimSort::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Int(element, "x"));
}

void AnimSort::InitState(TransformNode* target) {
  void* block = target->AllocAnimState(this, sizeof(AnimSortState));
  new (block) AnimSortState{std::numeric_limits<std::int32_t>::min()};
}

void AnimSort::Apply(float t, TransformNode* target) {
  auto* state = static_cast<AnimSortState*>(target->GetAnimState(this));
  if (!state || IsEmpty()) return;
  const std::int32_t value = GetStep(t);
  // While the value holds, a layer set by other code in the meantime is not overwritten.
  if (value == state->last) return;
  state->last = value;
  target->SetLayer(value, true, true);
}
