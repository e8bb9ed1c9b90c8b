/*
 * Shows one still image. Setup loads a picture that fits one texture directly; a larger one is
 * split, with this sprite as the first tile and further sprites added to the owner model for the
 * rest, all filled by SetupTile. SetupCentered instead shows a texture the caller already has.
 * Vertices are worked out in SetTransform, not in Draw, so a changed rectangle appears only after
 * the next SetTransform.
 */
#include "render/scene/SpriteImage.h"

#include <cstdint>

#include "framework/Log.h"
#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"

namespace {

// Mirrors by swapping texture coordinates, leaving the rectangle alone: with u from 0 to 0.5,
// flipx puts 0.5 on the left and 0 on the right.
void SetFlippedUV(Quad& quad, const math::vector2& a, const math::vector2& b, bool flipx,
                  bool flipy) {
  QuadSetUV(quad, flipx ? b.x : a.x, flipy ? b.y : a.y, flipx ? a.x : b.x, flipy ? a.y : b.y);
}

}  // namespace

// For example, tx 32 and w 64 in a texture 256 wide give u from 0.125 to 0.375.
void QuadSetImageUV(Quad& quad, int tx, int ty, int w, int h, const math::vector2& size,
                    bool flipx, bool flipy) {
  // Sums in double: the attributes of a file may be anywhere in the int range.
  const math::vector2 a(static_cast<float>(tx / static_cast<double>(size.x)),
                        static_cast<float>(ty / static_cast<double>(size.y)));
  const math::vector2 b(static_cast<float>((static_cast<double>(tx) + w) / size.x),
                        static_cast<float>((static_cast<double>(ty) + h) / size.y));
  SetFlippedUV(quad, a, b, flipx, flipy);
}

SpriteImage::SpriteImage(TransformNode* owner) : Sprite(owner) {}

// Releases whatever handle the quad holds, including one passed to SetupCentered, so that caller
// hands its reference over.
SpriteImage::~SpriteImage() {
  if (Gfx* gfx = Gfx::Current()) gfx->ReleaseTexture(quad_.texture);
}

Sprite* SpriteImage::Create(Model* owner) { return new SpriteImage(owner); }

// Neighbours overlap by one pixel, so kTileStep + 1 pixels still need one tile and kTileStep + 2
// need two. The sum is made in long long because it could overflow an int.
int SpriteImage::TileCount(int pixels) {
  const long long n = (static_cast<long long>(pixels) + (Gfx::kTileStep - 2)) / Gfx::kTileStep;
  return n < 0 ? 0 : static_cast<int>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
}

void SpriteImage::Setup(const ImageRecord& r) {
  Gfx* gfx = Gfx::Current();
  QuadSetZ(quad_, 0.5f);
  const float x0 = static_cast<float>(r.dx), y0 = static_cast<float>(r.dy);
  const float x1 = static_cast<float>(static_cast<double>(r.dx) + r.w);
  const float y1 = static_cast<float>(static_cast<double>(r.dy) + r.h);
  rect_.Set(x0, y0, x1, y1);
  ExtendOwnerBounds(x0, y0, x1, y1);

  // Both sides have to fit; one side over the limit is enough to tile the picture.
  if (r.w <= Gfx::kMaxTextureSize && r.h <= Gfx::kMaxTextureSize) {
    if (gfx) {
      quad_.texture = gfx->LoadTexture(r.texture);
      quad_.blend = r.blend;
      flags_ = r.flags;
      QuadSetImageUV(quad_, r.tx, r.ty, r.w, r.h, gfx->GetTextureSize(quad_.texture), r.flipx != 0,
                     r.flipy != 0);
    }
    SetLayer(r.sort);
    color_ = r.colour;
  } else {
    int nx = TileCount(r.w), ny = TileCount(r.h);
    if (nx > kMaxTilesPerSide || ny > kMaxTilesPerSide) {
      Out_log("Image too large:%s %ix%i", r.texture ? r.texture : "", r.w, r.h);
      // The cap bounds the work at 64 x 64 tiles, whatever size the record claims.
      if (nx > kMaxTilesPerSide) nx = kMaxTilesPerSide;
      if (ny > kMaxTilesPerSide) ny = kMaxTilesPerSide;
    }
    Model* model = GetOwnerModel();
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        if (i == 0 && j == 0) {
          SetupTile(r, 0, 0);
        } else if (model) {
          // The cast relies on the sprite being the one made by the Create function passed in.
          // Without an owner model only the first tile is shown.
          auto* tile = static_cast<SpriteImage*>(model->AddSprite(&SpriteImage::Create));
          tile->SetupTile(r, i, j);
        }
      }
    }
    // Comes after the loop, since all the tiles are loaded from the same picture.
    if (gfx) gfx->FreeDecodedImage();
  }
  if (owner_) owner_->MarkDirty();
}

void SpriteImage::SetupTile(const ImageRecord& r, int i, int j) {
  Gfx* gfx = Gfx::Current();
  QuadSetZ(quad_, 0.5f);
  quad_.blend = r.blend;
  flags_ = r.flags;
  SetLayer(r.sort);
  color_ = r.colour;
  // Goes into LoadTextureTile as the whole picture's size and is read afterwards as the tile's own
  // part, still relative to the picture; dx and dy are added last.
  rect_.Set(0.0f, 0.0f, static_cast<float>(r.w), static_cast<float>(r.h));
  if (!gfx) return;
  quad_.texture = gfx->LoadTextureTile(r.texture, i, j, rect_);
  const math::vector2 size = gfx->GetTextureSize(quad_.texture);
  const math::vector2 u(rect_.GetWidth() / size.x, rect_.GetHeight() / size.y);
  rect_ = rect_.Offset(static_cast<float>(r.dx), static_cast<float>(r.dy));
  SetFlippedUV(quad_, math::vector2(0.0f, 0.0f), u, r.flipx != 0, r.flipy != 0);
}

// A size of 100 x 50 gives a rectangle from (-50, -25) to (50, 25); in a 128 x 64 texture both u
// and v end at 0.78125. The owner's bounds are not extended.
void SpriteImage::SetupCentered(std::uint32_t texture, const math::vector2& textureSize,
                                const math::vector2& size) {
  rect_.Set(-size.x / 2.0f, -size.y / 2.0f, size.x / 2.0f, size.y / 2.0f);
  quad_.texture = texture;
  QuadSetUV(quad_, 0.0f, 0.0f, size.x / textureSize.x, size.y / textureSize.y);
  quad_.blend = BLEND_NORMAL;
  color_ = 0xFFFFFFFFu;
}

void SpriteImage::Draw() {
  QuadSetColor(quad_, ModulatedColor());
  DrawQuad();
}

void SpriteImage::SetTransform(const math::matrix3& world) { UpdateVertices(world); }
