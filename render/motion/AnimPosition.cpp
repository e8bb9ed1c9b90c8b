/*
 * Reads x and y of each key as a vector and sets the node's position to the curve's value, stepped
 * or linear as the factory read it.
 */
#include "render/motion/AnimPosition.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimPosition::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimPosition>(spline);
}

void AnimPosition::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  const float x = animkeys::Float(element, "x");
  const float y = animkeys::Float(element, "y");
  AddKey(t, math::vector2(x, y));
}

void AnimPosition::Apply(float t, TransformNode* target) {
  // Without keys the node keeps its position.
  if (IsEmpty()) return;
  target->SetPosition(ValueAt(t));
}
