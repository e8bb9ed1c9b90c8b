// The formatter of several lines (type 2): a line feed starts a new line,
// each line is measured and placed by itself, lines one line advance apart
// (a blank line too).
#pragma once

#include <string>
#include <vector>

#include "render/text/SimpleWChar.h"

class MultiWChar : public SimpleWChar {
 public:
  explicit MultiWChar(SpriteText* sprite) : SimpleWChar(sprite) {}

  // Also empties the lines when there are no glyphs.
  void Reset() override;
  using SimpleWChar::SetText;
  void SetText(const char16_t* text) override;
  int GetType() const override { return 2; }

  const std::vector<std::u16string>& GetLines() const { return lines_; }

 protected:
  // The printable characters of each line; every line feed ends one (an
  // empty one too), and a text ending in a line feed has no empty last
  // line. The number of lines.
  int SplitLines(std::u16string_view text);
  // Splits the text into lines and measures each: the widths in line order,
  // the glyph count set to the sum of the lines' glyphs.
  std::vector<int> SplitAndMeasure(std::u16string_view text);
  // Lays the lines out: one glyph run per line from its placed pen.
  void BuildLines(const std::vector<int>& widths);

  std::vector<std::u16string> lines_;
};
