// One typeface at one pixel size through FreeType: its line metrics, the
// coverage picture of each glyph, and lines of text drawn into a picture.
// Small sizes are hinted lightly (vertically only), so that text stays crisp
// without losing the shapes of its letters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/datagen/Image.h"

namespace datagen {

struct Glyph {
  int left = 0, top = 0;  // from the pen on the baseline to the bitmap's top-left, y up
  int width = 0, height = 0;
  int advance = 0;                 // whole pixels
  std::vector<std::uint8_t> coverage;  // width x height, rows from the top
};

class FontFace {
 public:
  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // False with a message on standard error when the file or size is refused.
  bool Open(const std::string& path, int pixelSize, bool hinted);

  int Ascender() const { return ascender_; }
  int Descender() const { return descender_; }  // below the baseline, positive
  bool HasGlyph(char32_t code) const;
  bool Load(char32_t code, Glyph& out) const;
  int Kerning(char32_t left, char32_t right) const;

  // Width of one line of text in pixels, kerning included.
  int Measure(const std::u32string& text) const;
  // The line's coverage laid into the picture with the pen starting at
  // (x, baseline), painted.
  void DrawText(Image& image, const std::u32string& text, int x, int baseline,
                const Paint& paint) const;

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  int ascender_ = 0, descender_ = 0;
  bool hinted_ = true;
};

// UTF-8 to code points; bytes that do not decode stand for themselves.
std::u32string Utf32(const std::string& utf8);

}  // namespace datagen
