// A bitmap font for the engine: every glyph of a typeface at one size in one
// picture, and the font file that gives each letter's box in the picture
// and its advance. Each box is as tall as the line, from the padding above
// the ascender to the padding below the descender, so that the engine, which
// puts a box's top on the line's top, lays letters on one baseline.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/Image.h"

namespace datagen {

struct FontStyle {
  std::string typeface;   // path of the TrueType file
  int pixelSize = 16;
  int lineGap = 0;        // the font file's "dy": extra space between lines
  // A soft dark shadow under every glyph (captions over pictures).
  bool shadow = false;
  int shadowDy = 2;
  float shadowSigma = 1.2f;
  float shadowAlpha = 0.55f;
};

// Writes <folder>/<name>.png and <folder>/<name>.xml; the font file names
// the picture as <dataFolder>/<name>.png, the way the program finds it.
bool WriteFont(const FontStyle& style, const std::string& folder, const std::string& dataFolder,
               const std::string& name);

// The characters every font of the game holds (those the typeface has).
std::vector<char32_t> FontCharacters();

}  // namespace datagen
