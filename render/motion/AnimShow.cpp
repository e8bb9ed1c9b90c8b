/*
 * Switches a node on or off from an integer curve, calling SetActive only when the node's state
 * differs from the value.
 */
#include "render/motion/AnimShow.h"

#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimShow::Create(IElementLoad*) { return new AnimShow(); }

void AnimShow::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, animkeys::Int(element, "x"));
}

void AnimShow::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  // Calls GetLinear directly, so the track's interpolation mode has no effect here.
  const std::int32_t value = GetLinear(t);
  if (value == 0 && target->IsActive())
    target->SetActive(false);
  else if (value == 1 && !target->IsActive())
    target->SetActive(true);
}
