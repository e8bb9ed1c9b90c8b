// A bitmap font: one texture with the glyph pictures and, per 16-bit
// character code, the glyph's rectangle and spacing. Fonts live in the
// renderer's font table, which owns them; the font files fill them.
#pragma once

#include <climits>
#include <cstdint>
#include <map>

// One glyph: its texture rectangle, its size in pixels and the space before
// (a) and after (c) it. The advance is w + a + c.
struct Letter {
  float left = 0, top = 0, right = 0, bottom = 0;
  int w = 0, h = 0;
  int a = 0, c = 0;
  // w + a + c, summed wide enough for whatever a font file holds.
  long long Advance() const { return static_cast<long long>(w) + a + c; }
};

class gfxFont {
 public:
  gfxFont();
  // Gives the texture references back.
  virtual ~gfxFont();
  gfxFont(const gfxFont&) = delete;
  gfxFont& operator=(const gfxFont&) = delete;

  // A narrow character is widened with its sign: bytes 0x80-0xFF look up
  // the codes 0xFF80-0xFFFF.
  const Letter* GetLetter(char c) const;
  const Letter* GetLetter(std::uint16_t code) const;
  const Letter* GetLetter(char16_t code) const { return GetLetter(static_cast<std::uint16_t>(code)); }
  // (w + a + c) x scale cut toward zero; 0 for a character without a letter.
  int GetCharAdvance(char c, float scale) const;
  int GetCharAdvance(char16_t c, float scale) const;
  // The advances at scale 1 of the characters before the first NUL or line
  // feed; count is how many there were.
  int GetTextWidth(const char* text, std::uint32_t& count) const;
  // From one line's top to the next.
  int GetLineAdvance() const {
    const long long advance = static_cast<long long>(lineHeight) + dy;
    return advance > INT_MAX ? INT_MAX : advance < INT_MIN ? INT_MIN : static_cast<int>(advance);
  }
  std::uint32_t GetTexture() const { return texture; }
  // A texture of one opaque white texel, made on first use, that draws a
  // quad in its vertex colour alone; -1 without a renderer.
  std::uint32_t GetBlankTexture();

  std::uint32_t texture;  // -1 until the font file names one
  std::map<std::uint16_t, Letter> letters;
  int dy = 0;
  int lineHeight = 0;

 private:
  std::uint32_t blank_;
};
