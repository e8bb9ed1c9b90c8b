/*
 * Resets a particle definition to its defaults and turns a mask picture into the points where
 * particles are born. BuildZoneMask gathers the points in a vector while the texture is locked,
 * gives the texture back, and then copies them into an array of the exact size. Every way out
 * without points goes through SetSinglePoint, so the record ends with a mask and a count of at
 * least 1.
 */
#include "render/particles/ParticleDef.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/device/Gfx.h"

void ParticleDef::SetDefaults() {
  *this = ParticleDef();
  SetSinglePoint();
}

void ParticleDef::SetSinglePoint() {
  zoneMask.reset(new ZonePoint[1]{{0, 0}});
  maskWidth = maskHeight = pointCount = 1;
}

void ParticleDef::BuildZoneMask(const char* textureName) {
  Gfx* gfx = Gfx::Current();
  const std::uint32_t mask = gfx && textureName ? gfx->LoadTexture(textureName) : kNoTexture;
  if (mask == kNoTexture) {
    SetSinglePoint();
    return;
  }
  zoneMask.reset();
  const math::vector2 image = gfx->GetImageSize(textureName);
  const float w = std::trunc(image.x), h = std::trunc(image.y);
  maskWidth = static_cast<std::uint32_t>(static_cast<std::int64_t>(w));
  maskHeight = static_cast<std::uint32_t>(static_cast<std::int64_t>(h));

  std::vector<ZonePoint> points;
  int pitch = 0;
  if (std::uint32_t* bits = gfx->LockTexture(mask, pitch)) {
    // The file's picture may be larger than its texture (a tile of a large
    // picture), so only the texels the texture holds are read.
    const math::vector2 texture = gfx->GetTextureSize(mask);
    const int rows = static_cast<int>(std::min(h, texture.y));
    const int columns = static_cast<int>(std::min(w, texture.x));
    // The pitch counts bytes and a texel takes 4, while the row pointer steps in texels.
    const int stride = pitch / 4;
    for (int y = 0; y < rows; ++y) {
      const std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < columns; ++x) {
        if ((row[x] & 0x00FFFFFFu) == 0) continue;
        // The texel centre's distance from the picture's centre as a fraction of the width: with w
        // = 4, x = 0 gives -1.5 / 4 * 16384 = -6144 and x = 3 gives 6144.
        const float px = (static_cast<float>(x) + 0.5f - w / 2.0f) / w * kZoneScale;
        const float py = (static_cast<float>(y) + 0.5f - h / 2.0f) / h * kZoneScale;
        points.push_back(ZonePoint{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)});
      }
    }
    gfx->UnlockTexture(mask);
  }
  gfx->ReleaseTexture(mask);

  if (points.empty()) {
    SetSinglePoint();
    return;
  }
  pointCount = static_cast<std::uint32_t>(points.size());
  zoneMask.reset(new ZonePoint[points.size()]);
  std::copy(points.begin(), points.end(), zoneMask.get());
}
