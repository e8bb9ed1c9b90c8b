/*
 * Applies a colour curve to a node under a mode taken from the clrtype attribute or, failing that,
 * from which bytes differ between neighbouring keys. The second way needs the keys that Load adds,
 * so it waits for End or the first Apply.
 */
#include "render/motion/AnimColor.h"

#include <cstring>

#include "framework/IElementLoad.h"
#include "render/motion/AnimationKeys.h"
#include "render/motion/SplineLoad.h"
#include "render/scene/TransformNode.h"

Animation* AnimColor::Create(IElementLoad* spline) {
  AnimColor* track = animkeys::NewTrack<AnimColor>(spline);
  const char* type = nullptr;
  spline->GetString("clrtype", &type);
  // Only the first five characters are compared; other text leaves the mode undecided.
  if (type && std::strncmp(type, "alpha", 5) == 0)
    track->SetColorMode(MODE_ALPHA);
  else if (type && std::strncmp(type, "color", 5) == 0)
    track->SetColorMode(MODE_ALL);
  return track;
}

void AnimColor::Load(IData* parent, IElementLoad* element) {
  const float t = SplineLoad::ReadKeyTime(parent, element);
  AddKey(t, element->GetHexAttribute("x"));
}

void AnimColor::End(IData* parent) {
  AnimCurveTrack<std::uint32_t>::End(parent);
  SetColorMode(MODE_UNDECIDED);
}

void AnimColor::SetColorMode(int mode) {
  if (mode != MODE_UNDECIDED) {
    mode_ = mode;
    return;
  }
  if (mode_ != MODE_UNDECIDED) return;
  bool alpha = false, color = false;
  const Key* keys = GetKeys();
  for (std::uint32_t i = 1; i < GetCount(); ++i) {
    // XOR keeps the bits that differ: 0xFF102030 and 0x80102030 give 0x7F000000, a change of alpha
    // alone.
    const std::uint32_t change = keys[i].value ^ keys[i - 1].value;
    if (change & 0xFF000000u) alpha = true;
    if (change & 0x00FFFFFFu) color = true;
  }
  // A single key shows no change, so it ends as MODE_COLOR and its alpha is not applied.
  mode_ = !alpha ? MODE_COLOR : (color ? MODE_ALL : MODE_ALPHA);
}

void AnimColor::Apply(float t, TransformNode* target) {
  if (IsEmpty()) return;
  // A track made without End has its mode decided on first use.
  if (mode_ == MODE_UNDECIDED) SetColorMode(MODE_UNDECIDED);
  target->SetInheritColor(false, false);
  target->SetColor(ValueAt(t), mode_);
}
