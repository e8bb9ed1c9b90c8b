// Textures by name: the cache keyed by the name's hash, tiles cut from large
// pictures and the progressive load queue. They come with the image
// loading; until then no texture is cached or found by name, no tile is cut
// and there is nothing queued to load.
#include "render/Gfx.h"
#include "render/Gfx_DX8.h"

void Gfx_DX8::RegisterTextureByName(std::uint32_t, const char*) {}

void Gfx_DX8::RegisterTexture(std::uint32_t, std::uint32_t) {}

std::uint32_t Gfx_DX8::FindTexture(const char*) { return kNoTexture; }

std::uint32_t Gfx_DX8::LoadTextureTile(const char*, int, int, math::rect&) { return kNoTexture; }

void Gfx::ProcessLoadQueue() {}

std::uint32_t Gfx::LoadTexture(const char* name) {
  if (!name || !*name) return kNoTexture;
  return FindTexture(name);
}

void Gfx::FreeDecodedImage() {}

void Gfx::AddTextureName(const char*, std::uint32_t) {}
