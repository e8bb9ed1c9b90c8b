#include "render/motion/AnimAlpha.h"

#include "framework/IElementLoad.h"
#include "render/motion/AnimColor.h"
#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimAlpha::Create(IElementLoad* spline) {
  return animkeys::NewTrack<AnimAlpha>(spline);
}

void AnimAlpha::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, element->GetHexAttribute("x"));
}

void AnimAlpha::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  // Alpha only: setting all four bytes would zero the colour and turn a
  // fading model black.
  target->SetColor(ValueAt(t) & 0xFF000000u, AnimColor::MODE_ALPHA);
}
