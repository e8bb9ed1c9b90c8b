// The word-wrapping text formatter (type 4): the tagged text is cut into
// words at single spaces, and the words fill lines as wide as the owner's
// box; a line feed ends a line. A word wider than the box stands alone on
// its line, past the box's right edge. Every line advances by the tallest
// word met so far.
#pragma once

#include <vector>

#include "framework/Vector2.h"
#include "render/text/MultiTagWChar.h"

class MultiTagWCharExpand : public MultiTagWChar {
 public:
  explicit MultiTagWCharExpand(SpriteText* sprite) : MultiTagWChar(sprite) {}

  using MultiTagWChar::SetText;
  void SetText(const char16_t* text) override;
  int GetType() const override { return 4; }

 protected:
  // The words of the stripped text into the lines; a line feed is a word of
  // its own. A space between two words goes, and its attributes with it.
  int SplitWords(const std::u16string& stripped);
  // Each word's top-left, from the words' metrics and space widths.
  void LayoutWords();

  std::vector<float> spaceWidths_;
  std::vector<math::vector2> positions_;
};
