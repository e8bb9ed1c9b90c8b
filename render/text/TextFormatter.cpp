/*
 * Makes the formatters and holds what they share: measuring a run of characters, sizing the
 * sprite's arrays and writing glyphs into them. A layout measures, sets GlyphCount, calls Reset
 * and then builds runs, each from a pen. Measuring and building must skip the same characters, or
 * the count would not match the glyphs written. BuildGlyph asks virtual methods for font, scale,
 * offset and colour, which is where the derived kinds differ.
 */
#include "render/text/TextFormatter.h"

#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>

#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/text/MultiTagWChar.h"
#include "render/text/MultiTagWCharExpand.h"
#include "render/text/MultiTagWCharExpandZone.h"
#include "render/text/MultiWChar.h"
#include "render/text/SimpleWChar.h"
#include "render/text/SpriteText.h"
#include "render/text/gfxFont.h"

TextFormatter* CreateTextFormatter(SpriteText* sprite, int type) {
  TextFormatter* f = nullptr;
  switch (type) {
    case 1: f = new SimpleWChar(sprite); break;
    case 2: f = new MultiWChar(sprite); break;
    case 3: f = new MultiTagWChar(sprite); break;
    case 4: f = new MultiTagWCharExpand(sprite); break;
    case 5: f = new MultiTagWCharExpandZone(sprite); break;
    default: return nullptr;
  }
  // This waits until the object is complete, because a virtual call in the base constructor would
  // not reach the derived Reset.
  f->Reset();
  return f;
}

TextFormatter::TextFormatter(SpriteText* sprite) : sprite_(sprite) { sprite_->glyphCount_ = 0; }

TextFormatter::~TextFormatter() = default;

std::uint32_t& TextFormatter::GlyphCount() { return sprite_->glyphCount_; }

const math::vector2& TextFormatter::Offset() const { return sprite_->offset_; }

void TextFormatter::Reset() {
  SpriteText& s = *sprite_;
  // Font, owner and alignment are copied here, so measuring and placing see a change in the sprite
  // only after the next Reset.
  defaultFont_ = s.font_;
  owner_ = s.GetOwner();
  align_ = s.GetAlign();
  s.visibleCount_ = s.glyphCount_;
  // The arrays keep their memory from text to text; only their contents
  // start afresh.
  s.rects_.clear();
  s.quads_.clear();
  s.colors_.clear();
  if (s.glyphCount_ != 0) {
    s.rects_.resize(s.glyphCount_, math::rect(0.0f, 0.0f, 0.0f, 0.0f));
    s.quads_.resize(s.glyphCount_, Quad());
    s.colors_.resize(s.glyphCount_, 0xFFFFFFFFu);
  }
}

void TextFormatter::SetText(const char*) {}

void TextFormatter::SetText(const char16_t*) {}

void TextFormatter::GetBox(math::vector2& min, math::vector2& max, math::vector2& centre) const {
  // A text without an owner model stands in an empty box at the origin.
  const Model* model = dynamic_cast<const Model*>(owner_);
  if (!model) {
    min = max = centre = math::vector2(0.0f, 0.0f);
    return;
  }
  const math::rect& b = model->GetLocalBounds();
  min = b.min;
  max = b.max;
  centre = b.GetCenter();
}

namespace {
long long LetterAdvance(const gfxFont* font, std::uint16_t code) {
  const Letter* l = font ? font->GetLetter(code) : nullptr;
  // The 10 equals the pen movement of BuildGlyph's missing-glyph box, 2 before and 8 after; the
  // two have to change together.
  return l ? l->Advance() : 10;
}
// A measured width inside the int range, however wide the letters.
int ClampWidth(long long width) {
  return width > INT_MAX ? INT_MAX : width < INT_MIN ? INT_MIN : static_cast<int>(width);
}
}  // namespace

int TextFormatter::MeasureTextW(std::u16string_view text, std::uint32_t& count) const {
  count = 0;
  long long width = 0;
  for (char16_t ch : text) {
    if (ch < 32) continue;
    width += LetterAdvance(defaultFont_, ch);
    ++count;
  }
  return ClampWidth(width);
}

int TextFormatter::MeasureTextA(const char* text, std::uint32_t& count) const {
  count = 0;
  long long width = 0;
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    // Bytes from 128 up turn negative and are skipped along with the control characters.
    // BuildGlyphsA makes the same cast, so both count alike.
    const signed char ch = static_cast<signed char>(*p);
    if (ch < 32) continue;
    width += LetterAdvance(defaultFont_, static_cast<std::uint16_t>(ch));
    ++count;
  }
  return ClampWidth(width);
}

void TextFormatter::BuildGlyph(std::uint32_t i, std::uint16_t code, math::vector2& pen) {
  SpriteText& s = *sprite_;
  gfxFont* font = GetCharFont(i);
  const float sc = GetCharScale(i);
  math::vector2 o;
  GetCharOffset(o, i);
  const std::uint32_t colour = GetCharColor(i);
  const Letter* l = font ? font->GetLetter(code) : nullptr;
  Quad& q = s.quads_[i];
  math::rect& r = s.rects_[i];
  if (l) {
    // The pen moves by a before the box and by w + c after it. With a = 1, w = 7, c = 2 and scale
    // 2 the box starts 2 to the right and is 14 wide, and the pen ends 20 further on.
    pen.x += static_cast<float>(l->a) * sc;
    // The offset goes into the corner and not into the pen, so it does not carry over to later
    // glyphs.
    const math::vector2 tl = pen + o;
    r.Set(tl, tl + math::vector2(static_cast<float>(l->w) * sc, static_cast<float>(l->h) * sc));
    q.texture = font->GetTexture();
    QuadSetUV(q, l->left, l->top, l->right, l->bottom);
    pen.x += static_cast<float>(static_cast<long long>(l->w) + l->c) * sc;
  } else {
    // The box of a missing glyph. It is drawn with a plain white texel, so
    // that it shows its colour and not whatever texture is bound before it.
    pen.x += 2.0f * sc;
    const math::vector2 tl = pen + o;
    r.Set(tl, tl + math::vector2(6.0f * sc, 10.0f * sc));
    q.texture = font ? font->GetBlankTexture() : kNoTexture;
    QuadSetUV(q, 0.0f, 0.0f, 0.0f, 0.0f);
    pen.x += 8.0f * sc;
  }
  q.blend = 0;
  QuadSetZ(q, 0.5f);
  s.colors_[i] = colour;
}

std::uint32_t TextFormatter::BuildGlyphsW(std::u16string_view text, std::uint32_t first,
                                          math::vector2 pen) {
  std::uint32_t i = first;
  const std::uint32_t end = static_cast<std::uint32_t>(sprite_->quads_.size());
  for (char16_t ch : text) {
    if (ch < 32) continue;
    // The arrays are as long as the count given to Reset, so characters beyond it are dropped
    // instead of written past the end.
    if (i >= end) break;
    BuildGlyph(i, ch, pen);
    ++i;
  }
  // The number written lets a caller start its next run at the following glyph.
  return i - first;
}

std::uint32_t TextFormatter::BuildGlyphsA(const char* text, std::uint32_t first, math::vector2 pen) {
  std::uint32_t i = first;
  if (!text) return 0;
  const std::uint32_t end = static_cast<std::uint32_t>(sprite_->quads_.size());
  for (const char* p = text; *p; ++p) {
    const signed char ch = static_cast<signed char>(*p);
    if (ch < 32) continue;
    if (i >= end) break;
    BuildGlyph(i, static_cast<std::uint16_t>(ch), pen);
    ++i;
  }
  return i - first;
}

// Reads the number at the start of the range and ignores what follows it: " -1.5e2x" gives -150.
// The sign is handled here because from_chars accepts no leading plus.
float ReadDecimal(const char16_t* p, const char16_t* end) {
  while (p < end && (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))) ++p;
  char buf[600];
  std::size_t n = 0;
  bool negative = false;
  if (p < end && (*p == u'+' || *p == u'-')) {
    negative = *p == u'-';
    ++p;
  }
  bool digits = false;
  bool nonZero = false;
  auto take = [&](char16_t c) {
    // Characters beyond 599 are dropped; a tag of 511 characters fits whole.
    if (n < sizeof buf - 1) buf[n++] = static_cast<char>(c);
  };
  while (p < end && *p >= u'0' && *p <= u'9') {
    digits = true;
    nonZero = nonZero || *p != u'0';
    take(*p++);
  }
  if (p < end && *p == u'.') {
    take(*p++);
    while (p < end && *p >= u'0' && *p <= u'9') {
      digits = true;
      nonZero = nonZero || *p != u'0';
      take(*p++);
    }
  }
  // This covers an empty range and a lone sign or point.
  if (!digits) return 0.0f;
  bool negativeExponent = false;
  if (p < end && (*p == u'e' || *p == u'E')) {
    const char16_t* q = p + 1;
    bool sign = false;
    if (q < end && (*q == u'+' || *q == u'-')) {
      negativeExponent = *q == u'-';
      sign = true;
      ++q;
    }
    // An e without digits after it is no exponent, so "2e" reads as 2.
    if (q < end && *q >= u'0' && *q <= u'9') {
      take(u'e');
      if (sign && negativeExponent) take(u'-');
      while (q < end && *q >= u'0' && *q <= u'9') take(*q++);
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(buf, buf + n, value);
  // from_chars reports too large and too small alike and leaves value untouched, so the digits and
  // the exponent's sign decide: 1e999 becomes infinity and 1e-999 becomes 0.
  if (result.ec == std::errc::result_out_of_range)
    value = (!nonZero || negativeExponent) ? 0.0 : HUGE_VAL;
  // A double such as 1e39 is beyond the float range, where the cast below would be undefined, so
  // infinity is returned instead.
  if (value > FLT_MAX) return negative ? -HUGE_VALF : HUGE_VALF;
  const float f = static_cast<float>(value);
  return negative ? -f : f;
}
