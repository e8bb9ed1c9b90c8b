/*
 * Links an effect and its text both ways: the constructor registers with the text, which deletes
 * any other effect it had, and the destructor clears the text's pointer.
 */
#include "render/text/TextEffect.h"

#include "render/text/SpriteText.h"

TextEffect::TextEffect(SpriteText* text) : text_(text) {
  if (text_) text_->AttachEffect(this);
}

TextEffect::~TextEffect() {
  if (text_) text_->DetachEffect(this);
}

std::uint32_t TextEffect::GetGlyphCount() const { return text_ ? text_->GetGlyphCount() : 0; }

Quad* TextEffect::GetGlyphQuads() const { return text_ ? text_->GetGlyphQuads() : nullptr; }

math::rect* TextEffect::GetGlyphRects() const { return text_ ? text_->GetGlyphRects() : nullptr; }
