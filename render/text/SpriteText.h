// The sprite that draws a text: one quad per glyph, laid out by its text
// formatter in a bitmap font and placed again through the owner's matrix at
// every draw. A model keeps its text sprite when its definition changes.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Matrix3.h"
#include "framework/Rect.h"
#include "framework/Vector2.h"
#include "render/device/Quad.h"
#include "render/scene/Sprite.h"

class gfxFont;
class Model;
class TextEffect;
class TextFormatter;
class TransformNode;

class SpriteText : public Sprite {
 public:
  // Alignment flags; LEFT | RIGHT centres horizontally, TOP | BOTTOM
  // vertically. EXPAND wraps words inside the owner's box.
  enum Align : std::uint32_t {
    ALIGN_LEFT = 1,
    ALIGN_RIGHT = 2,
    ALIGN_TOP = 4,
    ALIGN_BOTTOM = 8,
    ALIGN_EXPAND = 16,
  };
  static constexpr int kDefaultFormatter = 3;
  static constexpr int kWrappingFormatter = 4;

  // What a model makes its text sprite with: font 0.
  static SpriteText* Create(TransformNode* owner);
  // On the layer above the owner's highest sprite (+2), 0 without an owner.
  SpriteText(TransformNode* owner, std::uint32_t fontId);
  // Deletes the effect and the formatter with the glyphs.
  ~SpriteText() override;

  void Draw() override;
  void SetTransform(const math::matrix3& world) override;
  bool IsModelSprite() const override { return false; }
  // Lays the text out anew (a null text gives no glyphs); every glyph is
  // then visible. Nothing happens while there is no font. The second
  // argument is not read.
  virtual void SetText(const char16_t* text, int unused);
  // Narrow texts are always one line without markup.
  virtual void SetText(const char* text, int unused);

  // The renderer's font of that id: -1 the first font, an id out of range
  // none.
  void SetFont(std::uint32_t id);
  // A name that no font has selects the first font; null selects font 0.
  void SetFontByName(const char* name);
  std::uint32_t GetFontId() const { return fontId_; }
  gfxFont* GetFont() const { return font_; }

  // A type (1 to 5) takes effect at the next text; any other number than
  // -1 means the default, 3. -1 brings the formatter up to date and empties
  // it.
  void SetFormatterType(int type);
  int GetFormatterType() const { return formatterType_; }
  TextFormatter* GetFormatter() const { return formatter_; }

  // EXPAND switches to the word-wrapping formatter, which stays after
  // EXPAND is cleared again.
  void SetAlign(std::uint32_t flags);
  std::uint32_t GetAlign() const { return align_; }
  // About the centre of the owner's box; both apply at the next placement.
  void SetRotation(float radians) { rotation_ = radians; }
  float GetRotation() const { return rotation_; }
  void SetScale(float scale) { scale_ = scale; }
  float GetScale() const { return scale_; }
  // Glyph corners cut to whole pixels.
  void SetPixelSnap(std::uint8_t on) { pixelSnap_ = on; }
  std::uint8_t GetPixelSnap() const { return pixelSnap_; }
  // Where the laid-out glyphs stand; moving it moves every glyph.
  void Move(const math::vector2& offset);
  const math::vector2& GetOffset() const { return offset_; }

  // How many glyphs, from the first, are drawn. A count above the glyph
  // count draws them all and gives false.
  bool SetVisibleGlyphCount(std::uint32_t n);
  std::uint32_t GetVisibleGlyphCount() const { return visibleCount_; }
  std::uint32_t GetGlyphCount() const { return glyphCount_; }
  math::rect* GetGlyphRects() { return rects_.data(); }
  Quad* GetGlyphQuads() { return quads_.data(); }
  std::uint32_t* GetGlyphColors() { return colors_.data(); }

  // The text's own transformation: its rotation and scale about the centre
  // of the owner's box (identity without an owner).
  math::matrix3 BuildMatrix() const;
  TextEffect* GetEffect() const { return effect_; }

 private:
  // Looks the font up when needed and has the formatter lay the text out.
  template <class Char>
  void LayOut(const Char* text);

  friend class TextEffect;
  friend class TextFormatter;

  void PlaceGlyphs(const math::matrix3& m);
  // The text owns one effect: taking another deletes the one it had.
  void AttachEffect(TextEffect* effect);
  void DetachEffect(TextEffect* effect);

  std::uint32_t fontId_;
  gfxFont* font_ = nullptr;
  // The glyph arrays, one entry per glyph; the formatter fills them.
  std::vector<math::rect> rects_;
  std::vector<Quad> quads_;
  std::vector<std::uint32_t> colors_;
  std::uint32_t glyphCount_ = 0;
  std::uint32_t visibleCount_ = 0;
  math::vector2 offset_{0.0f, 0.0f};
  float rotation_ = 0.0f;
  float scale_ = 1.0f;
  std::uint32_t align_ = ALIGN_LEFT | ALIGN_TOP;
  std::uint8_t pixelSnap_ = 0;
  TextEffect* effect_ = nullptr;
  int formatterType_ = kDefaultFormatter;
  TextFormatter* formatter_ = nullptr;
};
