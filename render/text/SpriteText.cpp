/*
 * Owns a text's glyph arrays, its formatter and its effect. SetText gets a font and an up-to-date
 * formatter, which fills the arrays with untransformed rects. SetTransform and Draw turn those
 * rects into quad corners through the current matrix, so rotation, scale and owner movement need
 * no new layout. Draw then runs the effect and queues the visible quads.
 */
#include "render/text/SpriteText.h"

#include <climits>

#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/text/TextEffect.h"
#include "render/text/TextFormatter.h"
#include "render/scene/TransformNode.h"
#include "render/text/gfxFont.h"

SpriteText* SpriteText::Create(TransformNode* owner) { return new SpriteText(owner, 0); }

SpriteText::SpriteText(TransformNode* owner, std::uint32_t fontId) : Sprite(owner), fontId_(fontId) {
  const int highest = owner ? owner->GetLayer(false, false) : -2;
  // The test keeps the addition from overflowing: a highest layer of INT_MAX - 1 gives INT_MAX.
  SetLayer(highest > INT_MAX - 2 ? INT_MAX : highest + 2);
}

SpriteText::~SpriteText() {
  delete effect_;  // its destructor clears effect_
  effect_ = nullptr;
  delete formatter_;
  formatter_ = nullptr;
}

void SpriteText::SetFont(std::uint32_t id) {
  fontId_ = id;
  Gfx* gfx = Gfx::Current();
  font_ = gfx ? gfx->GetFont(static_cast<int>(id)) : nullptr;
}

void SpriteText::SetFontByName(const char* name) {
  Gfx* gfx = Gfx::Current();
  // A -1 survives the unsigned id, because SetFont casts it back to int for the lookup.
  const int id = name ? (gfx ? gfx->GetFontIndex(name) : -1) : 0;
  SetFont(static_cast<std::uint32_t>(id));
}

void SpriteText::SetFormatterType(int type) {
  if (type != -1) {
    // A formatter that cannot be made would leave the text without one.
    formatterType_ = (type >= 1 && type <= 5) ? type : kDefaultFormatter;
    return;
  }
  if (formatter_ && formatter_->GetType() == formatterType_) {
    // The count goes to 0 first, since Reset sizes the arrays by it and would otherwise fill them
    // with blank glyphs.
    glyphCount_ = 0;
    formatter_->Reset();
    return;
  }
  delete formatter_;
  formatter_ = CreateTextFormatter(this, formatterType_);
  if (!formatter_) {
    formatterType_ = kDefaultFormatter;
    formatter_ = CreateTextFormatter(this, formatterType_);
  }
}

template <class Char>
void SpriteText::LayOut(const Char* text) {
  // A failed lookup leaves font_ null, so the next text tries the same id again.
  if (!font_) SetFont(fontId_);
  if (!font_) return;
  SetFormatterType(-1);
  formatter_->SetText(text);
  visibleCount_ = glyphCount_;
}

void SpriteText::SetText(const char16_t* text, int) { LayOut(text); }

void SpriteText::SetText(const char* text, int) { LayOut(text); }

void SpriteText::SetAlign(std::uint32_t flags) {
  if (flags & ALIGN_EXPAND) SetFormatterType(kWrappingFormatter);
  align_ = flags;
}

void SpriteText::Move(const math::vector2& offset) {
  // Going from (10, 0) to (15, 5) adds (5, 5) to each rect, and repeating the same offset changes
  // nothing.
  const math::vector2 d = offset - offset_;
  offset_ = offset;
  for (std::uint32_t i = 0; i < glyphCount_; ++i) {
    rects_[i].min += d;
    rects_[i].max += d;
  }
}

bool SpriteText::SetVisibleGlyphCount(std::uint32_t n) {
  if (n > glyphCount_) {
    visibleCount_ = glyphCount_;
    return false;
  }
  visibleCount_ = n;
  return true;
}

math::matrix3 SpriteText::BuildMatrix() const {
  math::matrix3 out(true);
  if (!owner_) return out;
  const Model* model = GetOwnerModel();
  const math::vector2 c = model ? model->GetLocalBounds().GetCenter() : math::vector2(0.0f, 0.0f);
  math::matrix3 toCentre(true);
  toCentre.SetTranslation(-c);
  math::matrix3 turn(true);
  turn.SetRotation(rotation_);
  turn.Scale(math::vector2(scale_, scale_));
  math::matrix3 back(true);
  back.SetTranslation(c);
  // The leftmost factor acts first: the box centre goes to the origin, is turned and scaled there,
  // and goes back. Callers put the world matrix on the right for the same reason.
  return toCentre * turn * back;
}

void SpriteText::PlaceGlyphs(const math::matrix3& m) {
  if (pixelSnap_)
    for (std::uint32_t i = 0; i < glyphCount_; ++i) QuadTransformRectSnapped(quads_[i], rects_[i], m);
  else
    for (std::uint32_t i = 0; i < glyphCount_; ++i) QuadTransformRect(quads_[i], rects_[i], m);
}

void SpriteText::SetTransform(const math::matrix3& world) {
  UpdateDepthKey(world);
  PlaceGlyphs(BuildMatrix() * world);
}

void SpriteText::Draw() {
  math::matrix3 m = BuildMatrix();
  if (owner_) m = m * owner_->GetWorldMatrix();
  PlaceGlyphs(m);
  // The visible count is read after this call, so an effect can change it for this draw. Rects it
  // changes reach the quads only at the next placement.
  if (effect_) effect_->Apply();
  const std::uint32_t n = visibleCount_ < glyphCount_ ? visibleCount_ : glyphCount_;
  const Model* model = GetOwnerModel();
  for (std::uint32_t i = 0; i < n; ++i) {
    // The model's colour goes into the quad and not into colors_, so it does not build up from
    // draw to draw.
    QuadSetColor(quads_[i], model ? model->ModulateColor(colors_[i]) : colors_[i]);
    QueueQuad(quads_[i]);
  }
}

void SpriteText::AttachEffect(TextEffect* effect) {
  if (effect_ == effect) return;
  TextEffect* old = effect_;
  effect_ = nullptr;
  if (old) {
    // Without its text pointer the old effect's destructor does not call back into this text. The
    // new effect is still in its base constructor here, so its pointer is stored and nothing is
    // called on it.
    old->text_ = nullptr;
    delete old;
  }
  effect_ = effect;
}

void SpriteText::DetachEffect(TextEffect* effect) {
  if (effect_ == effect) effect_ = nullptr;
}
