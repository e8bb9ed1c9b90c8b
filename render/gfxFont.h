// A bitmap font: one texture with the glyph pictures and, per 16-bit
// character code, the glyph's rectangle and spacing. Fonts live in the
// renderer's font table, which owns them; the font files fill them.
#pragma once

#include <cstdint>
#include <map>

// One glyph: its texture rectangle, its size in pixels and the space before
// (a) and after (c) it. The advance is w + a + c.
struct Letter {
  float left = 0, top = 0, right = 0, bottom = 0;
  int w = 0, h = 0;
  int a = 0, c = 0;
};

class gfxFont {
 public:
  gfxFont();
  // Gives the texture reference back.
  virtual ~gfxFont();
  gfxFont(const gfxFont&) = delete;
  gfxFont& operator=(const gfxFont&) = delete;

  std::uint32_t texture;  // -1 until the font file names one
  std::map<std::uint16_t, Letter> letters;
  int dy = 0;
  int lineHeight = 0;
};
