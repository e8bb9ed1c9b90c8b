// The common part of the track kinds that follow one curve: the curve is the
// track's second base, ended with the track, and read by the track's
// interpolation mode.
#pragma once

#include "render/motion/AnimCurve.h"
#include "render/motion/Animation.h"

template <class T>
class AnimCurveTrack : public Animation, public math::animCurve<T> {
 public:
  using Curve = math::animCurve<T>;

  void End(IData* parent) override { Curve::End(parent != nullptr); }

 protected:
  T ValueAt(float t) const { return IsStep() ? Curve::GetStep(t) : Curve::GetLinear(t); }
};
