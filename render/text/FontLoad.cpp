/*
 * Fills glyph tables through one loader used in two ways: an element with both a name and a file
 * only declares a font to the renderer, while one lacking either fills the newest font.
 * FontLoad::Load has to run before its letters, because it leaves the target font, texture size
 * and code counter that LetterLoad::Load reads from its parent. Letters end up in the font as
 * texture fractions beside their pixel sizes.
 */
#include "render/text/FontLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/device/Gfx.h"
#include "render/text/gfxFont.h"

ILoadable* CreateFontLoad() { return new FontLoad; }
ILoadable* CreateLetterLoad() { return new LetterLoad; }

namespace {
LoaderRegistration s_font("Font", &CreateFontLoad);
LoaderRegistration s_letter("Letter", &CreateLetterLoad);
}  // namespace

void FontLoad::Load(IData*, IElementLoad* element) {
  Gfx* gfx = Gfx::Instance();
  const char* name = (*element)["name"];
  const char* file = (*element)["file"];
  if (name && file) {
    gfx->AddFont(name, file);
    return;
  }
  codesFromId = 0;
  // The newest font: the one the declaring element has just added.
  font = gfx->IsFontTableEmpty() ? nullptr : gfx->GetFont(gfx->GetFontCount() - 1);
  if (!font) return;
  // Loaded before the old texture is released, so a texture named by both elements stays
  // referenced throughout.
  const std::uint32_t texture = gfx->LoadTexture((*element)["texture"]);
  // A second "Font" element for the same font must not leak the first
  // texture's reference.
  if (font->texture != kNoTexture) gfx->ReleaseTexture(font->texture);
  font->texture = texture;
  nextCode = static_cast<std::int32_t>(element->GetHexAttribute("first"));
  lastCode = static_cast<std::int32_t>(element->GetHexAttribute("last"));
  if (nextCode == 0 && lastCode == 0) codesFromId = 1;
  font->dy = (*element)["dy"];
  textureSize = gfx->GetTextureSize(font->texture);
}

void LetterLoad::Load(IData* parent, IElementLoad* element) {
  auto* fontLoad = dynamic_cast<FontLoad*>(parent);
  if (!fontLoad || !fontLoad->font) return;
  const int x = (*element)["x"];
  const int y = (*element)["y"];
  const int w = (*element)["w"];
  const int h = (*element)["h"];
  // Leaving here uses up no code: with "first" at 0x41, an empty letter followed by a real one
  // gives the real one 0x41.
  if (w == 0 || h == 0) return;
  const math::vector2& size = fontLoad->textureSize;
  Letter l;
  l.left = static_cast<float>(x) / size.x;
  l.top = static_cast<float>(y) / size.y;
  // Summing in double keeps x + w from overflowing int.
  l.right = static_cast<float>(static_cast<double>(x) + w) / size.x;
  l.bottom = static_cast<float>(static_cast<double>(y) + h) / size.y;
  l.w = w;
  l.h = h;
  l.a = (*element)["a"];
  l.c = (*element)["c"];
  gfxFont* font = fontLoad->font;
  if (h > font->lineHeight) font->lineHeight = h;
  std::uint16_t code;
  if (fontLoad->codesFromId == 0) {
    code = static_cast<std::uint16_t>(fontLoad->nextCode & 0xFFFF);
    fontLoad->nextCode =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(fontLoad->nextCode) + 1u);
  } else {
    const int id = (*element)["id"];
    code = static_cast<std::uint16_t>(id & 0xFFFF);
  }
  // A repeated code replaces the earlier glyph, though the line height keeps the taller of the
  // two.
  font->letters[code] = l;
}
