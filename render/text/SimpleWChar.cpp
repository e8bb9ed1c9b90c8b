/*
 * Lays a text on one line: it is measured, the arrays are sized through Reset, PlaceLine finds the
 * pen and the glyphs are written from there. PlaceLine takes its width and heights from virtual
 * methods, so that derived formatters with other line metrics can share the alignment code.
 */
#include "render/text/SimpleWChar.h"

#include <cmath>

#include "render/text/SpriteText.h"
#include "render/text/gfxFont.h"

float SimpleWChar::LineAdvance() const {
  return defaultFont_ ? static_cast<float>(defaultFont_->GetLineAdvance()) : 10.0f;
}

float SimpleWChar::GetLineWidth(int, float measured) const { return measured; }

float SimpleWChar::GetTotalHeight(int lines) const { return static_cast<float>(lines) * LineAdvance(); }

float SimpleWChar::GetHeightBefore(int line) const { return static_cast<float>(line) * LineAdvance(); }

gfxFont* SimpleWChar::GetCharFont(std::uint32_t) const { return defaultFont_; }

float SimpleWChar::GetCharScale(std::uint32_t) const { return 1.0f; }

void SimpleWChar::GetCharOffset(math::vector2& out, std::uint32_t) const {
  out = math::vector2(0.0f, 0.0f);
}

std::uint32_t SimpleWChar::GetCharColor(std::uint32_t) const { return sprite_->GetColor(); }

void SimpleWChar::PlaceLine(math::vector2& out, float measured, int line, int lines) const {
  math::vector2 min, max, centre;
  GetBox(min, max, centre);
  const math::vector2& o = Offset();
  const float L = GetLineWidth(line, measured);
  const float T = GetTotalHeight(lines);
  const float B = GetHeightBefore(line);
  switch (align_ & 12u) {
    case 12: out.y = centre.y - T / 2.0f + o.y + B; break;
    case 4: out.y = min.y + o.y + B; break;
    default: out.y = max.y - T + o.y + B; break;
  }
  switch (align_ & 3u) {
    case 3: out.x = centre.x + o.x - std::trunc(L / 2.0f); break;
    case 1: out.x = min.x + o.x; break;
    default: out.x = max.x + o.x - std::trunc(L); break;
  }
}

void SimpleWChar::SetText(const char* text) {
  GlyphCount() = 0;
  if (!text) {
    Reset();
    return;
  }
  std::uint32_t count = 0;
  const int width = MeasureTextA(text, count);
  GlyphCount() = count;
  Reset();
  math::vector2 pen;
  PlaceLine(pen, static_cast<float>(width), 0, 1);
  BuildGlyphsA(text, 0, pen);
}

void SimpleWChar::SetText(const char16_t* text) {
  GlyphCount() = 0;
  if (!text) {
    Reset();
    return;
  }
  const std::u16string_view view(text);
  std::uint32_t count = 0;
  const int width = MeasureTextW(view, count);
  GlyphCount() = count;
  Reset();
  math::vector2 pen;
  PlaceLine(pen, static_cast<float>(width), 0, 1);
  BuildGlyphsW(view, 0, pen);
}
