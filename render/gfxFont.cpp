#include "render/gfxFont.h"

#include "render/Gfx.h"
#include "render/Quad.h"

gfxFont::gfxFont() : texture(kNoTexture) {}

gfxFont::~gfxFont() {
  // The table deletes its fonts while the renderer shuts down, when the
  // renderer is no longer reachable through its getter.
  if (texture != kNoTexture) {
    if (Gfx* gfx = Gfx::Current()) gfx->ReleaseTexture(texture);
  }
}
