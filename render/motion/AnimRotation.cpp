/*
 * Keeps one float per key, read from "x", and sets the node's rotation to the stepped or linear
 * value at the current time.
 */
#include "render/motion/AnimRotation.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimRotation::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimRotation>(spline);
}

void AnimRotation::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Float(element, "x"));
}

void AnimRotation::Apply(float t, TransformNode* target) {
  // Without keys the rotation stays untouched.
  if (IsEmpty()) return;
  target->SetRotation(ValueAt(t));
}
