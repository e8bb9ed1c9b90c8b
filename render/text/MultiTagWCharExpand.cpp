/*
 * Turns tagged text into wrapped, aligned glyphs. SetText strips the tags, which records one
 * attribute entry per printable character, cuts the rest into words, measures each word as if it
 * were a line, places the words and builds each one's glyphs from its own pen. Words, metrics,
 * space widths and positions are matched by index, and a glyph finds its attributes under its own
 * number, so an entry dropped from one list has to go from its partners too.
 */
#include "render/text/MultiTagWCharExpand.h"

#include <algorithm>

int MultiTagWCharExpand::SplitWords(const std::u16string& stripped) {
  lines_.clear();
  std::u16string word;
  // The attributes stay in step with the glyphs that remain: k reads the
  // entry of each printable character, w writes the ones kept.
  std::size_t k = 0;
  std::size_t w = 0;
  auto keep = [&]() {
    // w never passes k, so copying down within the same vectors cannot overwrite an entry that is
    // still to be read.
    if (w != k) {
      colors_[w] = colors_[k];
      fonts_[w] = fonts_[k];
      xOffsets_[w] = xOffsets_[k];
      yOffsets_[w] = yOffsets_[k];
      scales_[w] = scales_[k];
    }
    ++w;
    ++k;
  };
  const std::size_t n = stripped.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t ch = stripped[i];
    if (ch == u'\n') {
      if (!word.empty()) lines_.push_back(word);
      word.clear();
      lines_.push_back(u"\n");
    } else if (ch >= 32) {
      const bool last = i + 1 == n;
      // Only a space that follows a word is taken out, so further spaces start the next word: "a
      // b" gives "a" and " b". A space at the very end stays in its word, as "a " does.
      if (ch == u' ' && !word.empty() && !last &&
          (stripped[i + 1] >= 32 || stripped[i + 1] == u'\n')) {
        lines_.push_back(word);
        word.clear();
        ++k;  // the space goes with its attributes
      } else {
        word += ch;
        if (k < colors_.size()) keep();
      }
    }
  }
  if (!word.empty()) lines_.push_back(word);
  // Entries from w on are leftovers of the shifting and belong to no glyph.
  TruncateAttributes(w);
  return static_cast<int>(lines_.size());
}

void MultiTagWCharExpand::LayoutWords() {
  math::vector2 min, max, centre;
  GetBox(min, max, centre);
  const float W = max.x - min.x;
  const float H = max.y - min.y;
  struct Line {
    float width;
    float top;
    int count;
  };
  std::vector<Line> lines;
  const std::size_t words = lines_.size();
  positions_.assign(words, math::vector2(0.0f, 0.0f));
  std::vector<std::size_t> lineOf(words, 0);
  float x = 0.0f, y = 0.0f, h = 0.0f, trailing = 0.0f;
  int count = 0;
  auto endLine = [&]() {
    // The space after the last word is left out of the width, so that right and centred lines
    // align by their visible end.
    lines.push_back(Line{x - trailing, y, count});
    x = 0.0f;
    count = 0;
    y += h;
    trailing = 0.0f;
  };
  for (std::size_t i = 0; i < words; ++i) {
    if (lines_[i] == u"\n") {
      endLine();
      positions_[i] = math::vector2(0.0f, y);
      continue;
    }
    const float wi = i < metrics_.size() ? metrics_[i].x : 0.0f;
    const float hi = i < metrics_.size() ? metrics_[i].y : 0.0f;
    const float si = i < spaceWidths_.size() ? spaceWidths_[i] : 0.0f;
    // With W = 88, words 40 wide and spaces of 5, the first word moves x to 45. The second fails
    // with its space (90) but fits without it (85). The third fits neither way and ends the line.
    // The x == 0 case takes a word of whatever width at a line start, without which a too wide
    // word would loop for ever.
    for (;;) {
      if (x + wi + si < W) {
        positions_[i] = math::vector2(x, y);
        x += wi + si;
        trailing = si;
      } else if (x + wi < W || x == 0.0f) {
        positions_[i] = math::vector2(x, y);
        x += wi;
        trailing = 0.0f;
      } else {
        endLine();
        continue;  // the word again, on the new line
      }
      ++count;
      h = std::max(h, hi);
      // The open line is not in the list yet; this is the index it gets when endLine or the final
      // push adds it.
      lineOf[i] = lines.size();
      break;
    }
  }
  if (count > 0) lines.push_back(Line{x - trailing, y, count});
  const float total = y + h;
  float shift = 0.0f;
  // With H = 100 and total = 40 the lines move down 30 when centred and 60 at the bottom;
  // otherwise they stay at the top.
  if ((align_ & 12u) == 12u)
    shift = (H - total) / 2.0f;
  else if ((align_ & 12u) == 8u)
    shift = H - total;
  for (Line& l : lines) l.top += shift;
  for (std::size_t i = 0; i < words; ++i) {
    if (lines_[i] == u"\n" || lineOf[i] >= lines.size()) continue;
    const Line& l = lines[lineOf[i]];
    math::vector2& p = positions_[i];
    p.y = l.top + min.y;
    p.x += min.x;
    if ((align_ & 3u) == 3u)
      p.x += (W - l.width) / 2.0f;
    else if ((align_ & 3u) != 1u)
      p.x += W - l.width;
  }
}

void MultiTagWCharExpand::SetText(const char16_t* text) {
  GlyphCount() = 0;
  if (!text) {
    Reset();
    return;
  }
  // Font, owner and alignment are those of the last Reset, which SpriteText runs just before it
  // calls this method.
  const std::u16string stripped = StripTags(text);
  SplitWords(stripped);
  spaceWidths_.clear();
  MeasureLines(&spaceWidths_);
  LayoutWords();
  std::uint32_t total = 0;
  for (const std::u16string& word : lines_)
    if (word != u"\n") total += static_cast<std::uint32_t>(word.size());
  // The count has to be set before Reset, which sizes the glyph arrays by it and empties the words
  // when it is 0.
  GlyphCount() = total;
  Reset();
  std::uint32_t g = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i] == u"\n") continue;
    g += BuildGlyphsW(lines_[i], g, positions_[i]);
  }
  spaceWidths_.clear();
  positions_.clear();
}
