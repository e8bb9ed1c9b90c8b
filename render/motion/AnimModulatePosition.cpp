/*
 * Turns x and y of each key into a vector and hands the curve's value at the current time, stepped
 * or linear, to the node's ModulatePosition.
 */
#include "render/motion/AnimModulatePosition.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimModulatePosition::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimModulatePosition>(spline);
}

void AnimModulatePosition::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  const float x = animkeys::Float(element, "x");
  const float y = animkeys::Float(element, "y");
  AddKey(t, math::vector2(x, y));
}

void AnimModulatePosition::Apply(float t, TransformNode* target) {
  // An empty curve would give a default vector, so the node is left alone.
  if (IsEmpty()) return;
  target->ModulatePosition(ValueAt(t));
}
