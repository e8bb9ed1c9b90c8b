/*
 * Animates a node's blend setting from integer keys: Load adds a key from the element's time and
 * "x", and Apply writes the track's value at a time to the node.
 */
#include "render/AnimAlphaRef.h"

#include "render/AnimationKeys.h"
#include "render/SplineLoad.h"
#include "render/TransformNode.h"

Animation* AnimAlphaRef::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimAlphaRef>(spline);
}

void AnimAlphaRef::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Int(element, "x"));
}

void AnimAlphaRef::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  // The value fills the top byte above a fixed 5: 128 gives 0x80000005.
  target->SetBlend((static_cast<std::uint32_t>(ValueAt(t)) << 24) | 5u);
}
