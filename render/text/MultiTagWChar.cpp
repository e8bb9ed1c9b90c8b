/*
 * Lays out text whose percent-sign tags change colour, font, offset and scale along the way.
 * StripTags removes the tags and records the current attributes for each printable character it
 * keeps, in five arrays of equal length. The plain text is then split into lines, measured and
 * built, and the getters look attributes up by glyph index, falling back to SimpleWChar beyond the
 * arrays. Line feeds take no entry, so code that counts glyphs must skip them too.
 */
#include "render/text/MultiTagWChar.h"

#include <algorithm>

#include "framework/Attributes.h"
#include "render/device/Gfx.h"
#include "render/text/SpriteText.h"
#include "render/text/gfxFont.h"

// The count is tested after the base reset; while it is not 0, attributes and line metrics are
// kept.
void MultiTagWChar::Reset() {
  MultiWChar::Reset();
  if (GlyphCount() == 0) {
    TruncateAttributes(0);
    metrics_.clear();
  }
}

float MultiTagWChar::GetLineWidth(int line, float measured) const {
  if (metrics_.empty()) return SimpleWChar::GetLineWidth(line, measured);
  // Once lines have been measured, the passed-in width is ignored and a line outside the table is
  // 0 wide.
  if (line < 0 || static_cast<std::size_t>(line) >= metrics_.size()) return 0.0f;
  return metrics_[static_cast<std::size_t>(line)].x;
}

float MultiTagWChar::GetTotalHeight(int lines) const {
  if (metrics_.empty()) return SimpleWChar::GetTotalHeight(lines);
  float h = 0.0f;
  for (const math::vector2& m : metrics_) h += m.y;
  return h;
}

float MultiTagWChar::GetHeightBefore(int line) const {
  if (metrics_.empty()) return SimpleWChar::GetHeightBefore(line);
  float h = 0.0f;
  const std::size_t n = std::min(metrics_.size(), static_cast<std::size_t>(std::max(line, 0)));
  for (std::size_t i = 0; i < n; ++i) h += metrics_[i].y;
  return h;
}

gfxFont* MultiTagWChar::GetCharFont(std::uint32_t glyph) const {
  return glyph < fonts_.size() ? fonts_[glyph] : SimpleWChar::GetCharFont(glyph);
}

float MultiTagWChar::GetCharScale(std::uint32_t glyph) const {
  return glyph < scales_.size() ? scales_[glyph] : SimpleWChar::GetCharScale(glyph);
}

void MultiTagWChar::GetCharOffset(math::vector2& out, std::uint32_t glyph) const {
  if (glyph < xOffsets_.size() && glyph < yOffsets_.size())
    out = math::vector2(xOffsets_[glyph], yOffsets_[glyph]);
  else
    SimpleWChar::GetCharOffset(out, glyph);
}

std::uint32_t MultiTagWChar::GetCharColor(std::uint32_t glyph) const {
  return glyph < colors_.size() ? colors_[glyph] : SimpleWChar::GetCharColor(glyph);
}

void MultiTagWChar::ResetAttributes() {
  color_ = sprite_->GetColor();
  font_ = defaultFont_;
  xOffset_ = 0.0f;
  yOffset_ = 0.0f;
  scale_ = 1.0f;
}

// Can shorten but not lengthen. The size of colors_ stands for all five arrays, so they must be
// pushed and cut together.
void MultiTagWChar::TruncateAttributes(std::size_t count) {
  if (count >= colors_.size()) return;
  colors_.resize(count);
  fonts_.resize(count);
  xOffsets_.resize(count);
  yOffsets_.resize(count);
  scales_.resize(count);
}

void MultiTagWChar::PushCharAttributes() {
  colors_.push_back(color_);
  fonts_.push_back(font_);
  xOffsets_.push_back(xOffset_);
  yOffsets_.push_back(yOffset_);
  scales_.push_back(scale_);
}

// The text must not be null. "A%s2%B%%" comes out as "AB%" with scales 1, 2 and 2: a tag acts on
// what follows it, and a doubled sign is a literal one that takes attributes like any character.
std::u16string MultiTagWChar::StripTags(const char16_t* text) {
  TruncateAttributes(0);
  ResetAttributes();
  std::u16string out;
  const char16_t* p = text;
  while (*p) {
    const char16_t ch = *p;
    if (ch == u'\n') {
      out += ch;
      ++p;
    } else if (ch == u'%') {
      const char16_t* begin = p + 1;
      // The scan also stops at the terminator, so *end can be read even when the tag is not
      // closed.
      std::size_t length = 0;
      while (begin[length] && begin[length] != u'%' && length < kMaxTag) ++length;
      const char16_t* end = begin + length;
      // Unclosed, or longer than a tag may be: the text ends here.
      if (*end != u'%') break;
      if (end == begin) {
        out += u'%';
        PushCharAttributes();
      } else {
        ParseTag(begin, end);
      }
      p = end + 1;
    } else {
      // Other control characters vanish without an attribute entry, matching the test that
      // MeasureLines uses.
      if (ch >= 32) {
        out += ch;
        PushCharAttributes();
      }
      ++p;
    }
  }
  return out;
}

void MultiTagWChar::ParseTag(const char16_t* begin, const char16_t* end) {
  // The tag as bytes, each character by its low byte.
  char buf[kMaxTag + 1];
  std::size_t n = 0;
  for (const char16_t* p = begin; p < end && n < kMaxTag; ++p)
    buf[n++] = static_cast<char>(*p & 0xFF);
  buf[n] = 0;
  // Unknown tags change nothing, yet they are still removed from the text.
  switch (buf[0]) {
    case 'c':
      color_ = GetColor(buf + 1);
      break;
    case 'f': {
      Gfx* gfx = Gfx::Current();
      // Without a renderer the id is -1 too, which keeps the next line from using the null
      // pointer. An unknown font falls back to the default one.
      const int id = gfx ? gfx->GetFontIndex(buf + 1) : -1;
      gfxFont* f = id == -1 ? nullptr : gfx->GetFont(id);
      font_ = f ? f : defaultFont_;
      break;
    }
    case 'p':
      if (buf[1] == 'x')
        xOffset_ = ReadDecimal(begin + 2, end);
      else if (buf[1] == 'y')
        yOffset_ = ReadDecimal(begin + 2, end);
      break;
    case 's':
      scale_ = ReadDecimal(begin + 1, end);
      break;
    // Undoes a single attribute, or all of them with 'a'. There is no nesting: the value returns
    // to the default, not to the one before the last tag.
    case 'u':
      switch (buf[1]) {
        case 'c': color_ = sprite_->GetColor(); break;
        case 'f': font_ = defaultFont_; break;
        case 'x': xOffset_ = 0.0f; break;
        case 'y': yOffset_ = 0.0f; break;
        case 's': scale_ = 1.0f; break;
        case 'a': ResetAttributes(); break;
        default: break;
      }
      break;
    default:
      break;
  }
}

void MultiTagWChar::MeasureLines(std::vector<float>* spaceWidths) {
  metrics_.clear();
  // Runs on across lines, since the attribute arrays cover the whole text.
  std::uint32_t k = 0;
  for (const std::u16string& line : lines_) {
    if (spaceWidths) {
      // A line (a word) past the last glyph, as a closing line feed is,
      // takes the plain attributes.
      const gfxFont* font = GetCharFont(k);
      const float sc = GetCharScale(k);
      const Letter* space = font ? font->GetLetter(u' ') : nullptr;
      spaceWidths->push_back(space ? static_cast<float>(space->Advance()) * sc
                                   : 10.0f * sc);
    }
    float width = 0.0f;
    float height = 0.0f;
    for (char16_t ch : line) {
      if (ch < 32) continue;
      const gfxFont* font = GetCharFont(k);
      const float sc = GetCharScale(k);
      math::vector2 o;
      GetCharOffset(o, k);
      const float advance = font ? static_cast<float>(font->GetLineAdvance()) : 10.0f;
      // The tallest character sets the line height: advances of 20 at scales 1 and 2 give 40. A
      // line without printable characters gets height 0.
      height = std::max(height, advance * sc);
      const Letter* l = font ? font->GetLetter(ch) : nullptr;
      if (l)
        width += static_cast<float>(l->Advance()) * sc;
      else
        width += 10.0f * sc + o.x;
      ++k;
    }
    metrics_.push_back(math::vector2(width, height));
  }
}

void MultiTagWChar::SetText(const char16_t* text) {
  GlyphCount() = 0;
  if (!text) {
    Reset();
    return;
  }
  std::vector<int> widths = SplitAndMeasure(StripTags(text));
  Reset();
  MeasureLines(nullptr);
  // One width per line for BuildLines; entries added here are 0.
  widths.resize(lines_.size());
  BuildLines(widths);
}
