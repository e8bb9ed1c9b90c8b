/*
 * Keeps a scale vector per key and sets the node's scale to the stepped or linear value.
 */
#include "render/motion/AnimScale.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimScale::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimScale>(spline);
}

void AnimScale::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  const float x = animkeys::Float(element, "x");
  float y = animkeys::Float(element, "y");
  // A "y" given as 0 counts as absent too: x 2 and y 0 become (2, 2).
  if (y == 0.0f) y = x;
  AddKey(t, math::vector2(x, y));
}

void AnimScale::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  target->SetScale(ValueAt(t));
}
