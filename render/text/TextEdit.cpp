/*
 * Blinks the caret through the text's visible glyph count. In the lit phase Apply moves the last
 * glyph to the cursor and shows all of them; otherwise it shows one fewer, which drops just the
 * caret.
 */
#include "render/text/TextEdit.h"

#include "framework/Timer.h"
#include "render/text/SpriteText.h"

TextEdit::TextEdit(SpriteText* text) : TextEffect(text) {}

TextEdit::~TextEdit() = default;

void TextEdit::SetCursor(int index) {
  cursor_ = index;
  PlaceCaret();
}

void TextEdit::PlaceCaret() {
  math::rect* rects = GetGlyphRects();
  const int n = static_cast<int>(GetGlyphCount());
  if (!rects || n <= 0) return;
  const int c = cursor_;
  math::rect& caret = rects[n - 1];
  const float w = caret.GetWidth();
  const float h = caret.GetHeight();
  if (c >= 0 && c < n - 1) {
    // A caret from 100 to 104 and a glyph starting at 50 give dx = -52, so the caret spans 48 to
    // 52. A second call then finds dx = 0.
    const float dx = rects[c].min.x - (caret.min.x + caret.max.x) / 2.0f;
    caret.min.x += dx;
    caret.max.x += dx;
  } else if (c == n - 1 && n >= 2) {
    const math::rect& last = rects[n - 2];
    caret.min.x = last.max.x - w / 2.0f;
    caret.max.x = caret.min.x + w;
    caret.min.y = last.min.y;
    caret.max.y = caret.min.y + h;
  }
}

void TextEdit::Apply() {
  if (!text_) return;
  const std::uint32_t n = GetGlyphCount();
  if (Timer::Instance()->IsBlinkOn()) {
    PlaceCaret();
    text_->SetVisibleGlyphCount(n);
  } else {
    // Without glyphs there is no caret to hide.
    text_->SetVisibleGlyphCount(n > 0 ? n - 1 : 0);
  }
}
