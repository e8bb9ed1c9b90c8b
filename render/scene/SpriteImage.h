// A sprite of one image of a model definition. An image larger than a
// texture may be (1024 pixels) is cut into tiles, each tile a sprite of its
// own in the owner model.
#pragma once

#include "framework/Vector2.h"
#include "render/scene/Sprite.h"

class SpriteImage : public Sprite {
 public:
  // More tiles than this in either direction is no picture a texture cache
  // can hold; such an image shows only its first tiles.
  static constexpr int kMaxTilesPerSide = 64;

  explicit SpriteImage(TransformNode* owner);
  ~SpriteImage() override;

  static Sprite* Create(Model* owner);
  // How many tiles an image of that many pixels is cut into: the renderer's
  // tiles (Gfx::kMaxTextureSize pixels, one every Gfx::kTileStep), so
  // neighbours share one row or column of pixels.
  static int TileCount(int pixels);

  void Setup(const ImageRecord& record) override;
  // Tile (i, j) of the record's picture.
  void SetupTile(const ImageRecord& record, int i, int j);
  // A rect of the given size centred on the origin, showing the top-left
  // part of the texture of that size.
  void SetupCentered(std::uint32_t texture, const math::vector2& textureSize,
                     const math::vector2& size);

  void Draw() override;
  void SetTransform(const math::matrix3& world) override;
};

// The texture coordinates of an image at (tx, ty) of size (w, h) in a
// texture of size (textureW, textureH), mirrored as the flips say.
void QuadSetImageUV(Quad& quad, int tx, int ty, int w, int h, const math::vector2& textureSize,
                    bool flipx, bool flipy);
