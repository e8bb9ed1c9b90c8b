// The one-line text formatter (type 1), and the base of the other kinds:
// one font, one colour, no offsets, lines one line advance apart.
#pragma once

#include "render/text/TextFormatter.h"

class SimpleWChar : public TextFormatter {
 public:
  explicit SimpleWChar(SpriteText* sprite) : TextFormatter(sprite) {}

  // The whole text on one line; characters below 32, line feeds among
  // them, make no glyph.
  void SetText(const char* text) override;
  void SetText(const char16_t* text) override;
  int GetType() const override { return 1; }

 protected:
  // The measured width as it stands.
  float GetLineWidth(int line, float measured) const override;
  // Lines are one line advance of the default font apart (10 without a
  // font).
  float GetTotalHeight(int lines) const override;
  float GetHeightBefore(int line) const override;
  gfxFont* GetCharFont(std::uint32_t glyph) const override;
  float GetCharScale(std::uint32_t glyph) const override;
  void GetCharOffset(math::vector2& out, std::uint32_t glyph) const override;
  // The sprite's colour.
  std::uint32_t GetCharColor(std::uint32_t glyph) const override;

  // The pen at the start of the line, placed in the owner's box by the
  // alignment (and moved by the sprite's offset).
  void PlaceLine(math::vector2& out, float measured, int line, int lines) const;
  float LineAdvance() const;
};
