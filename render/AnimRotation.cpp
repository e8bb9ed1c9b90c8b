/*
 * Animates a node's rotation from float keys. Load adds a key from the element's time and "x";
 * Apply passes the track's value to the node, which an empty track leaves untouched.
 */
#include "render/AnimRotation.h"

#include "render/AnimationKeys.h"
#include "render/SplineLoad.h"
#include "render/TransformNode.h"

Animation* AnimRotation::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimRotation>(spline);
}

void AnimRotation::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Float(element, "x"));
}

void AnimRotation::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  target->SetRotation(ValueAt(t));
}
