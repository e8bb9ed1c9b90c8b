// Readers shared by the track kinds' factories and key readers.
#pragma once

#include "framework/IElementLoad.h"
#include "render/motion/Animation.h"

namespace animkeys {

// "ipol" of "step" in any letter case.
bool ReadsStep(IElementLoad* element);
// A new track of the kind that reads "ipol": stepped for "step", else
// linear.
template <class Track>
Track* NewTrack(IElementLoad* spline) {
  auto* track = new Track();
  if (ReadsStep(spline)) track->SetInterpolation(Animation::INTERPOLATION_STEP);
  return track;
}
float Float(IElementLoad* element, const char* name);
int Int(IElementLoad* element, const char* name);

}  // namespace animkeys
