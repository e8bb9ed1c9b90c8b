/*
 * Builds a block of lines in two passes. SplitAndMeasure fills lines_ and the glyph count, Reset
 * sizes the glyph arrays to that count, and BuildLines then places each line and writes its
 * glyphs. With Reset any earlier the arrays would be too short and glyphs would be cut off.
 */
#include "render/text/MultiWChar.h"

void MultiWChar::Reset() {
  SimpleWChar::Reset();
  if (GlyphCount() == 0) lines_.clear();
}

int MultiWChar::SplitLines(std::u16string_view text) {
  lines_.clear();
  std::u16string line;
  for (char16_t ch : text) {
    if (ch == u'\n') {
      lines_.push_back(line);
      line.clear();
    } else if (ch >= 32) {
      line += ch;
    }
  }
  if (!line.empty()) lines_.push_back(line);
  return static_cast<int>(lines_.size());
}

void MultiWChar::BuildLines(const std::vector<int>& widths) {
  const int n = static_cast<int>(lines_.size());
  std::uint32_t g = 0;
  for (int i = 0; i < n; ++i) {
    math::vector2 pen;
    PlaceLine(pen, static_cast<float>(widths[static_cast<std::size_t>(i)]), i, n);
    g += BuildGlyphsW(lines_[static_cast<std::size_t>(i)], g, pen);
  }
}

std::vector<int> MultiWChar::SplitAndMeasure(std::u16string_view text) {
  const int n = SplitLines(text);
  std::vector<int> widths(static_cast<std::size_t>(n));
  std::uint32_t total = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t count = 0;
    widths[static_cast<std::size_t>(i)] = MeasureTextW(lines_[static_cast<std::size_t>(i)], count);
    total += count;
  }
  GlyphCount() = total;
  return widths;
}

void MultiWChar::SetText(const char16_t* text) {
  GlyphCount() = 0;
  if (!text) {
    Reset();
    return;
  }
  std::vector<int> widths = SplitAndMeasure(text);
  Reset();
  // Reset has emptied lines_ if no line holds a glyph, as with a text of line feeds only, and the
  // widths shrink with it.
  widths.resize(lines_.size());
  BuildLines(widths);
}
