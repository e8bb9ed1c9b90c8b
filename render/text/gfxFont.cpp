/*
 * Finds glyphs by 16-bit code and turns their spacing into integer advances; narrow and wide
 * characters share one lookup and one rounding. A text's width is the sum of those advances.
 * Destruction returns the glyph texture and the white texel, if present, through the current
 * renderer.
 */
#include "render/text/gfxFont.h"

#include "framework/MathFunctions.h"
#include "render/device/Gfx.h"
#include "render/device/Quad.h"

gfxFont::gfxFont() : texture(kNoTexture), blank_(kNoTexture) {}

gfxFont::~gfxFont() {
  // The table deletes its fonts while the renderer shuts down, when the
  // renderer is no longer reachable through its getter.
  Gfx* gfx = Gfx::Current();
  if (!gfx) return;
  if (texture != kNoTexture) gfx->ReleaseTexture(texture);
  if (blank_ != kNoTexture) gfx->ReleaseTexture(blank_);
}

const Letter* gfxFont::GetLetter(char c) const {
  // Going through signed char gives the same code whether plain char is signed or not: byte 0xE9
  // becomes -23, then 0xFFE9.
  return GetLetter(static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))));
}

const Letter* gfxFont::GetLetter(std::uint16_t code) const {
  auto it = letters.find(code);
  return it == letters.end() ? nullptr : &it->second;
}

namespace {
int Advance(const Letter* l, float scale) {
  if (!l) return 0;
  return math::TruncToInt(static_cast<float>(l->Advance()) * scale);
}
}  // namespace

int gfxFont::GetCharAdvance(char c, float scale) const { return Advance(GetLetter(c), scale); }

int gfxFont::GetCharAdvance(char16_t c, float scale) const { return Advance(GetLetter(c), scale); }

int gfxFont::GetTextWidth(const char* text, std::uint32_t& count) const {
  count = 0;
  long long width = 0;
  if (!text) return 0;
  // A character without a letter adds no width but is still counted.
  for (const char* p = text; *p && *p != '\n'; ++p) {
    width += GetCharAdvance(*p, 1.0f);
    ++count;
  }
  return math::ClampToInt(width);
}

std::uint32_t gfxFont::GetBlankTexture() {
  if (blank_ != kNoTexture) return blank_;
  Gfx* gfx = Gfx::Current();
  if (!gfx) return kNoTexture;
  blank_ = gfx->CreateTexture(1, 1, 0);
  // blank_ still holds kNoTexture after a failure, so the next call tries again.
  if (blank_ == kNoTexture) return kNoTexture;
  int pitch = 0;
  if (std::uint32_t* px = gfx->LockTexture(blank_, pitch)) {
    px[0] = 0xFFFFFFFFu;
    gfx->UnlockTexture(blank_);
  }
  return blank_;
}
