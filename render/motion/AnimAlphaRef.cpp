/*
 * Keeps integer keys and turns the curve's value at a given time into the node's blend word.
 */
#include "render/motion/AnimAlphaRef.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimAlphaRef::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimAlphaRef>(spline);
}

void AnimAlphaRef::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Int(element, "x"));
}

void AnimAlphaRef::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  // Only the low eight bits survive the shift: 128 gives 0x80000005, while 256 gives 0x00000005.
  target->SetBlend((static_cast<std::uint32_t>(ValueAt(t)) << 24) | 5u);
}
