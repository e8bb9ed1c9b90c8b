// The loaders of the font elements. A "Font" with a name and a file, in any
// data file, adds a font to the renderer and reads its file at once; the
// file's own "Font" (texture, first and last codes, line spacing) fills that
// newest font, and its "Letter" children add the glyphs.
#pragma once

#include <cstdint>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"

class gfxFont;

class FontLoad : public ILoadable {
 public:
  void Load(IData* parent, IElementLoad* element) override;

  // The font being filled; null when there is none to fill (a font file read
  // before any font was declared), so that its letters are ignored.
  gfxFont* font = nullptr;
  math::vector2 textureSize{-1.0f, -1.0f};
  // Set when "first" and "last" are both 0: each letter names its code.
  std::uint8_t codesFromId = 0;
  std::int32_t nextCode = 0;
  std::int32_t lastCode = 0;
};

class LetterLoad : public ILoadable {
 public:
  // One glyph of the enclosing font; ignored outside a font and for a zero
  // width or height.
  void Load(IData* parent, IElementLoad* element) override;
};

// Registered under "Font" and "Letter" by static initialisers.
ILoadable* CreateFontLoad();
ILoadable* CreateLetterLoad();
