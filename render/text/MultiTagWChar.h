// The default text formatter (type 3): lines with inline tags between two
// '%' that set the colour, font, offset and scale of the characters after
// them:
//   %%            a '%' character
//   %c<hex>%      colour (2, 6 or 8 hex digits)
//   %f<name>%     font by name (a name no font has gives the default font)
//   %px<n>% %py<n>%  x or y offset of the glyphs (decimal)
//   %s<n>%        scale
//   %uc% %uf% %ux% %uy% %us%  back to the sprite's colour, the default
//                 font, no offset, scale 1; %ua% all of them
// A '%' without its closing '%' ends the text, and so does a tag of more
// than 511 characters. A line is as tall as its tallest glyph, so a blank
// line takes no height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Vector2.h"
#include "render/text/MultiWChar.h"

class MultiTagWChar : public MultiWChar {
 public:
  static constexpr std::size_t kMaxTag = 511;

  explicit MultiTagWChar(SpriteText* sprite) : MultiWChar(sprite) {}

  // Also empties the attributes and the line metrics when there are no
  // glyphs.
  void Reset() override;
  using MultiWChar::SetText;
  void SetText(const char16_t* text) override;
  int GetType() const override { return 3; }

  // One entry per glyph, in glyph order.
  const std::vector<std::uint32_t>& GetColors() const { return colors_; }
  const std::vector<gfxFont*>& GetFonts() const { return fonts_; }
  const std::vector<float>& GetScales() const { return scales_; }
  // {width, height} per line.
  const std::vector<math::vector2>& GetLineMetrics() const { return metrics_; }

 protected:
  float GetLineWidth(int line, float measured) const override;
  float GetTotalHeight(int lines) const override;
  float GetHeightBefore(int line) const override;
  // The recorded attributes of the glyph; the plain ones where none are
  // recorded for it.
  gfxFont* GetCharFont(std::uint32_t glyph) const override;
  float GetCharScale(std::uint32_t glyph) const override;
  void GetCharOffset(math::vector2& out, std::uint32_t glyph) const override;
  std::uint32_t GetCharColor(std::uint32_t glyph) const override;

  // The text without its tags; line feeds stay, other characters below 32
  // go. Every character kept, other than the line feeds, records the
  // attributes in force.
  std::u16string StripTags(const char16_t* text);
  // The tag between begin and end (the closing '%').
  void ParseTag(const char16_t* begin, const char16_t* end);
  void PushCharAttributes();
  // Keeps the attributes of the first count glyphs only, all five vectors
  // alike.
  void TruncateAttributes(std::size_t count);
  // Width and height of each line, with the attributes of its glyphs; with
  // spaceWidths, also the width of a space in the font and scale of each
  // line's first glyph.
  void MeasureLines(std::vector<float>* spaceWidths);
  void ResetAttributes();

  std::vector<std::uint32_t> colors_;
  std::vector<gfxFont*> fonts_;
  std::vector<float> xOffsets_;
  std::vector<float> yOffsets_;
  std::vector<float> scales_;
  std::vector<math::vector2> metrics_;

 private:
  // The attributes in force while the tags are read.
  std::uint32_t color_ = 0xFFFFFFFFu;
  gfxFont* font_ = nullptr;
  float xOffset_ = 0.0f;
  float yOffset_ = 0.0f;
  float scale_ = 1.0f;
};
