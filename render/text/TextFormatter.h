// Lays a text out for one text sprite: measures it in the sprite's font,
// places its lines or words inside the owner model's box by the sprite's
// alignment, and writes one glyph rect, quad and colour per printable
// character (code 32 and above) into the sprite's arrays. The kinds:
//   1 SimpleWChar              one line, no markup
//   2 MultiWChar               lines
//   3 MultiTagWChar            lines with inline tags (the default)
//   4 MultiTagWCharExpand      the same with word wrap
//   5 MultiTagWCharExpandZone  lays out no wide text
// Narrow texts always go through the one-line layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/Vector2.h"

class SpriteText;
class TransformNode;
class gfxFont;
struct Quad;
namespace math {
class rect;
}

class TextFormatter {
 public:
  // Binds the sprite and empties its glyph arrays.
  explicit TextFormatter(SpriteText* sprite);
  virtual ~TextFormatter();
  TextFormatter(const TextFormatter&) = delete;
  TextFormatter& operator=(const TextFormatter&) = delete;

  // Takes the sprite's font, owner and alignment; the glyph arrays are made
  // for the sprite's glyph count (none for 0), every glyph visible.
  virtual void Reset();
  virtual void SetText(const char* text);
  virtual void SetText(const char16_t* text);
  virtual int GetType() const = 0;

  SpriteText* GetSprite() const { return sprite_; }
  gfxFont* GetDefaultFont() const { return defaultFont_; }

 protected:
  // Per line and per glyph, as the kind records them.
  virtual float GetLineWidth(int line, float measured) const = 0;
  virtual float GetTotalHeight(int lines) const = 0;
  virtual float GetHeightBefore(int line) const = 0;
  virtual gfxFont* GetCharFont(std::uint32_t glyph) const = 0;
  virtual float GetCharScale(std::uint32_t glyph) const = 0;
  virtual void GetCharOffset(math::vector2& out, std::uint32_t glyph) const = 0;
  virtual std::uint32_t GetCharColor(std::uint32_t glyph) const = 0;

  // The advances in the default font, unscaled, of the printable
  // characters (10 for one without a letter); count is how many there are.
  int MeasureTextW(std::u16string_view text, std::uint32_t& count) const;
  int MeasureTextA(const char* text, std::uint32_t& count) const;
  // Writes the printable characters' glyphs from glyph index first on,
  // left to right from the pen; the glyphs written.
  std::uint32_t BuildGlyphsW(std::u16string_view text, std::uint32_t first, math::vector2 pen);
  std::uint32_t BuildGlyphsA(const char* text, std::uint32_t first, math::vector2 pen);

  // The owner model's box: min, max and centre, all (0, 0) without one.
  void GetBox(math::vector2& min, math::vector2& max, math::vector2& centre) const;
  std::uint32_t& GlyphCount();
  const math::vector2& Offset() const;

  gfxFont* defaultFont_ = nullptr;
  TransformNode* owner_ = nullptr;
  std::uint32_t align_ = 0;
  SpriteText* sprite_;

 private:
  // One glyph at the pen; the pen moves past it.
  void BuildGlyph(std::uint32_t i, std::uint16_t code, math::vector2& pen);
};

// A formatter of the type over the sprite, reset; null for an unknown type.
TextFormatter* CreateTextFormatter(SpriteText* sprite, int type);

// A number written in decimal (sign, digits, point, exponent), read from the
// text up to end whatever the locale; 0 when none stands there.
float ReadDecimal(const char16_t* text, const char16_t* end);
