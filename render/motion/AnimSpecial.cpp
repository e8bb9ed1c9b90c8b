/*
 * Passes a float curve's value to the node's Special hook, for kind 1 only. The curve is created
 * by AddKey, so End and Apply both allow for there being none.
 */
#include "render/motion/AnimSpecial.h"

#include "framework/IElementLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimSpecial::Create(IElementLoad* spline) {
  unsigned int kind = (*spline)["animtype"];
  return new AnimSpecial(kind);
}

AnimSpecial::AnimSpecial(std::uint32_t kind) : kind_(kind) {}

AnimSpecial::~AnimSpecial() = default;

void AnimSpecial::Load(IData*, IElementLoad*) {}

void AnimSpecial::End(IData* parent) {
  // A parent means frame-numbered keys, which are scaled to end at 1.
  if (curve_) curve_->End(parent != nullptr);
}

void AnimSpecial::AddKey(float t, float value) {
  if (!curve_) curve_ = std::make_unique<math::animCurve<float>>();
  curve_->AddKey(t, value);
}

void AnimSpecial::Apply(float t, TransformNode* target) {
  if (kind_ != 1 || !curve_ || curve_->IsEmpty()) return;
  const float value = curve_->GetLinear(t);
  target->Special(1, &value);
}
