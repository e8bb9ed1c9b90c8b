// Something that works on the glyph quads of one text each time the text is
// drawn, after the glyphs were placed. The text owns its effect.
#pragma once

#include <cstdint>

#include "framework/Rect.h"
#include "render/device/Quad.h"

class SpriteText;

class TextEffect {
 public:
  // Becomes the text's effect (a null text is allowed).
  explicit TextEffect(SpriteText* text);
  // Leaves the text without an effect.
  virtual ~TextEffect();
  TextEffect(const TextEffect&) = delete;
  TextEffect& operator=(const TextEffect&) = delete;

  virtual void Apply() = 0;

  SpriteText* GetText() const { return text_; }
  // 0 and null without a text.
  std::uint32_t GetGlyphCount() const;
  Quad* GetGlyphQuads() const;
  math::rect* GetGlyphRects() const;

 protected:
  SpriteText* text_;

 private:
  friend class SpriteText;
};
