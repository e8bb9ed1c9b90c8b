/*
 * Turns the character list into one font picture and the XML that describes it. Each glyph is
 * rasterised through a FontFace into a cell, the cells are placed on shelves, and only then is the
 * atlas made, since its height depends on the last shelf. The XML is written from the same cells,
 * so boxes and picture agree.
 */
#include "tools/datagen/FontAtlas.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/datagen/FontFace.h"
#include "tools/datagen/PngFile.h"

namespace datagen {

namespace {

constexpr int kAtlasWidth = 512;
// Transparent pixels around every glyph inside its box, so that filtering at
// the box's edge never reaches a neighbour.
constexpr int kPad = 1;
constexpr int kGap = 1;

struct Cell {
  char32_t code;
  Image picture;
  int a = 0, c = 0;  // space before and after the box
  int x = 0, y = 0;  // place in the atlas
};

}  // namespace

std::vector<char32_t> FontCharacters() {
  std::vector<char32_t> codes;
  for (char32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (char32_t c = 160; c < 256; ++c) codes.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2190,
                     0x2191, 0x2192, 0x2193, 0x2713})
    codes.push_back(c);
  return codes;
}

bool WriteFont(const FontStyle& style, const std::string& folder, const std::string& dataFolder,
               const std::string& name) {
  FontFace face;
  if (!face.Open(style.typeface, style.pixelSize, true)) return false;

  // The blur's reach is taken as 2.5 sigma, rounded: a sigma of 1.2 gives 3.5, cut to 3 pixels on
  // each side.
  const int shadowPad = style.shadow ? static_cast<int>(style.shadowSigma * 2.5f + 0.5f) : 0;
  const int top = kPad + shadowPad;
  const int bottom = kPad + shadowPad + (style.shadow ? style.shadowDy : 0);
  // One height and one baseline serve all cells; the shelf step and the shared text line both rest
  // on that.
  const int height = face.Ascender() + face.Descender() + top + bottom;
  const int baseline = top + face.Ascender();

  std::vector<Cell> cells;
  Glyph g;
  for (char32_t code : FontCharacters()) {
    // Characters the typeface lacks are left out, or its missing-glyph box would enter the font.
    // The space is tried regardless.
    if (code != U' ' && !face.HasGlyph(code)) continue;
    if (!face.Load(code, g)) continue;
    const int left = kPad + shadowPad;
    const int width = g.width + 2 * (kPad + shadowPad);
    Image glyph(std::max(1, width), height);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const int py = baseline - g.top + y;
        if (py < 0 || py >= height) continue;
        const float v = g.coverage[static_cast<std::size_t>(y) * g.width + x] / 255.0f;
        // Premultiplied white: all four channels carry the coverage.
        glyph.At(left + x, py) = Pixel{v, v, v, v};
      }
    Image picture(glyph.Width(), glyph.Height());
    if (style.shadow) {
      Image shadow(glyph.Width(), glyph.Height());
      shadow.Draw(glyph, 0, style.shadowDy);
      shadow.Blur(style.shadowSigma);
      shadow.Tint(Colour{0, 0, 0, style.shadowAlpha});
      picture.Draw(shadow, 0, 0);
    }
    picture.Draw(glyph, 0, 0);
    Cell cell{code, std::move(picture)};
    // The padding is taken back here, so a + box width + c equals the advance. With left 4, g.left
    // 1, g.width 8 and g.advance 10, a is -3, the box 16 and c -3.
    cell.a = g.left - left;
    cell.c = g.advance - cell.a - cell.picture.Width();
    cells.push_back(std::move(cell));
  }

  // Shelves from the top, in code order.
  int x = 0, y = 0;
  for (Cell& cell : cells) {
    // At x 500 a box 12 wide still fits; one 13 wide starts the next shelf.
    if (x + cell.picture.Width() > kAtlasWidth) {
      x = 0;
      y += height + kGap;
    }
    cell.x = x;
    cell.y = y;
    x += cell.picture.Width() + kGap;
  }
  Image atlas(kAtlasWidth, y + height);
  for (const Cell& cell : cells) atlas.Draw(cell.picture, cell.x, cell.y);
  if (!WritePng(folder + "/" + name + ".png", atlas)) return false;

  std::ofstream out(folder + "/" + name + ".xml", std::ios::binary);
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  const std::string base = style.typeface.substr(style.typeface.find_last_of('/') + 1);
  out << "<?xml version=\"1.0\"?>\n"
      << "<!-- The font \"" << name << "\": " << base << " at " << style.pixelSize
      << " pixels, made by tools/datagen. Each letter's box in " << name
      << ".png, the space before it (a) and after it (c). -->\n"
      << "<Font texture=\"" << dataFolder << "/" << name << ".png\" dy=\"" << style.lineGap
      << "\">\n";
  for (const Cell& cell : cells)
    out << "  <Letter id=\"" << static_cast<unsigned long>(cell.code) << "\" x=\"" << cell.x
        << "\" y=\"" << cell.y << "\" w=\"" << cell.picture.Width() << "\" h=\""
        << cell.picture.Height() << "\" a=\"" << cell.a << "\" c=\"" << cell.c << "\"/>\n";
  out << "</Font>\n";
  return static_cast<bool>(out);
}

}  // namespace datagen
