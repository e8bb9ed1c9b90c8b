// The "color" track: the node's ARGB colour, with the node no longer
// following its parent's colour. The mode says which bytes are set: the
// colour bytes only (0), the alpha only (1) or all four (2); a file that
// does not say is decided from its keys.
#pragma once

#include <cstdint>

#include "render/motion/AnimCurveTrack.h"

class IElementLoad;

class AnimColor : public AnimCurveTrack<std::uint32_t> {
 public:
  enum Mode : int { MODE_UNDECIDED = -1, MODE_COLOR = 0, MODE_ALPHA = 1, MODE_ALL = 2 };

  // Reads "ipol" and "clrtype".
  static Animation* Create(IElementLoad* spline);
  void Load(IData* parent, IElementLoad* element) override;
  // Ends the curve, then decides a mode still undecided.
  void End(IData* parent) override;
  void Apply(float t, TransformNode* target) override;

  // A mode other than -1 is kept; -1 decides from the keys while the mode
  // is undecided: no alpha change gives 0, alpha and colour changes 2, only
  // alpha changes 1.
  void SetColorMode(int mode);
  int GetColorMode() const { return mode_; }

 private:
  int mode_ = MODE_UNDECIDED;
};
