/*
 * Wraps one FreeType face and converts its 26.6 fixed-point numbers (64ths of a pixel) to whole
 * pixels. Open must succeed before glyphs are asked for; Load then copies each rendered glyph out,
 * and Measure and DrawText build lines from Load and Kerning with the same pen steps. Utf32 makes
 * the code points they take.
 */
#include "tools/datagen/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace datagen {

// Owns the FreeType handles. The face goes before the library, because closing the library also
// frees its faces. Either may be null when Open stopped early.
struct FontFace::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontFace::FontFace() : library_(std::make_unique<Library>()) {}
// Defined here, where Library is complete, as unique_ptr needs for deleting it.
FontFace::~FontFace() = default;

bool FontFace::Open(const std::string& path, int pixelSize, bool hinted) {
  hinted_ = hinted;
  if (FT_Init_FreeType(&library_->library) != 0) {
    std::fprintf(stderr, "datagen: FreeType does not start\n");
    return false;
  }
  if (FT_New_Face(library_->library, path.c_str(), 0, &library_->face) != 0) {
    std::fprintf(stderr, "datagen: can't open the typeface %s\n", path.c_str());
    return false;
  }
  // Width 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(library_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    std::fprintf(stderr, "datagen: %s has no size %i\n", path.c_str(), pixelSize);
    return false;
  }
  const FT_Size_Metrics& m = library_->face->size->metrics;
  // Both metrics round up so that the line holds the whole letters: 912 / 64 = 14.25 becomes 15.
  // FreeType's descender is negative below the baseline, hence the sign change.
  ascender_ = static_cast<int>((m.ascender + 63) / 64);
  descender_ = static_cast<int>((-m.descender + 63) / 64);
  return true;
}

bool FontFace::HasGlyph(char32_t code) const {
  return FT_Get_Char_Index(library_->face, code) != 0;
}

// On failure out keeps its former contents. A blank such as the space succeeds with an empty
// coverage and a real advance.
bool FontFace::Load(char32_t code, Glyph& out) const {
  const FT_Int32 flags =
      FT_LOAD_RENDER | (hinted_ ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
  if (FT_Load_Char(library_->face, code, flags) != 0) return false;
  const FT_GlyphSlot slot = library_->face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.advance = static_cast<int>((slot->advance.x + 32) / 64);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  // FreeType's rows may be padded to pitch bytes, so they are copied one by one into a tightly
  // packed array.
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.coverage[static_cast<std::size_t>(y) * out.width + x] =
          b.buffer[y * b.pitch + x];
  return true;
}

int FontFace::Kerning(char32_t left, char32_t right) const {
  if (!FT_HAS_KERNING(library_->face)) return 0;
  FT_Vector k{};
  FT_Get_Kerning(library_->face, FT_Get_Char_Index(library_->face, left),
                 FT_Get_Char_Index(library_->face, right), FT_KERNING_DEFAULT, &k);
  return static_cast<int>((k.x + 32) / 64);
}

// Gives the pen's travel, not the extent of the ink. It must step as DrawText does, or centred
// text would shift; both skip a character that fails to load, together with its kerning.
int FontFace::Measure(const std::u32string& text) const {
  int width = 0;
  Glyph g;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!Load(text[i], g)) continue;
    width += g.advance;
    if (i + 1 < text.size()) width += Kerning(text[i], text[i + 1]);
  }
  return width;
}

void FontFace::DrawText(Image& image, const std::u32string& text, int x, int baseline,
                        const Paint& paint) const {
  int pen = x;
  Glyph g;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!Load(text[i], g)) continue;
    for (int gy = 0; gy < g.height; ++gy) {
      const int py = baseline - g.top + gy;
      if (py < 0 || py >= image.Height()) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int px = pen + g.left + gx;
        if (px < 0 || px >= image.Width()) continue;
        const float c = g.coverage[static_cast<std::size_t>(gy) * g.width + gx] / 255.0f;
        if (c <= 0) continue;
        // The paint is sampled at the pixel's centre in picture coordinates, so a gradient runs on
        // across the letters.
        Over(image.At(px, py),
             Premultiply(paint(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f), c));
      }
    }
    pen += g.advance;
    if (i + 1 < text.size()) pen += Kerning(text[i], text[i + 1]);
  }
}

std::u32string Utf32(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text falls back to its lead byte alone.
    if (i + static_cast<std::size_t>(extra) >= utf8.size()) extra = 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. E2 80 93 starts with 2, then
    // becomes 0x80, then 0x2013.
    char32_t code = extra ? (c & (0x3F >> extra)) : c;
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(utf8[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (n & 0x3F);
    }
    // Only the lead byte is consumed, so the bytes after it are decoded afresh.
    if (!ok) {
      code = c;
      extra = 0;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace datagen
