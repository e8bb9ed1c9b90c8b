// A variant of the word-wrapping formatter (type 5) that lays out no wide
// text; narrow texts still go on one line.
#pragma once

#include "render/text/MultiTagWCharExpand.h"

class MultiTagWCharExpandZone : public MultiTagWCharExpand {
 public:
  explicit MultiTagWCharExpandZone(SpriteText* sprite) : MultiTagWCharExpand(sprite) {}

  using MultiTagWCharExpand::SetText;
  void SetText(const char16_t* text) override;
  int GetType() const override { return 5; }
};
