/*
 * Implements what the sprite kinds share: placing a quad's corners, choosing its draw order and
 * queueing it with the current renderer. UpdateVertices turns the local rectangle and a world
 * matrix into quad corners and a depth key, and DrawQuad later queues that stored quad. The owner,
 * when it is a model, supplies the colour modulation, the choice of fading and the bounds that
 * sprites extend.
 */
#include "render/scene/Sprite.h"

#include <cmath>
#include <cstdint>

#include "framework/MathFunctions.h"
#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/scene/TransformNode.h"

namespace {

// A null matrix leaves the corners in place. The corner order must match QuadSetUV, or the picture
// would be twisted.
void PlaceCorners(Quad& quad, const math::rect& r, const math::matrix3* m, bool snap) {
  const math::vector2 corners[4] = {math::vector2(r.min.x, r.min.y), math::vector2(r.max.x, r.min.y),
                                    math::vector2(r.min.x, r.max.y), math::vector2(r.max.x, r.max.y)};
  for (int i = 0; i < 4; ++i) {
    math::vector2 p = m ? corners[i] * *m : corners[i];
    if (snap) {
      // The cut comes before the half-pixel shift: 10.7 becomes 10, then 10.5. Cutting afterwards
      // would remove the shift.
      p.x = std::trunc(p.x);
      p.y = std::trunc(p.y);
    }
    quad.v[i].x = p.x + 0.5f;
    quad.v[i].y = p.y + 0.5f;
  }
}

}  // namespace

void QuadSetUV(Quad& quad, float left, float top, float right, float bottom) {
  quad.v[0].u = left;
  quad.v[0].v = top;
  quad.v[1].u = right;
  quad.v[1].v = top;
  quad.v[2].u = left;
  quad.v[2].v = bottom;
  quad.v[3].u = right;
  quad.v[3].v = bottom;
}

void QuadSetRect(Quad& quad, const math::rect& r) { PlaceCorners(quad, r, nullptr, false); }

void QuadTransformRect(Quad& quad, const math::rect& r, const math::matrix3& m) {
  PlaceCorners(quad, r, &m, false);
}

void QuadTransformRectSnapped(Quad& quad, const math::rect& r, const math::matrix3& m) {
  PlaceCorners(quad, r, &m, true);
}

void QuadSetColor(Quad& quad, std::uint32_t argb) {
  for (QuadVertex& v : quad.v) v.color = argb;
}

void QuadSetZ(Quad& quad, float z) {
  for (QuadVertex& v : quad.v) v.z = z;
}

void DeleteSprite(Sprite* sprite) { delete sprite; }

namespace {
// Sprites are made on the main thread only (loading and the frame).
std::uint64_t g_madeSprites = 0;
}  // namespace

// The counter is raised before use, so the first sprite gets serial 1. The cast result is kept to
// spare a dynamic_cast at each draw.
Sprite::Sprite(TransformNode* owner)
    : owner_(owner), ownerModel_(dynamic_cast<Model*>(owner)), serial_(++g_madeSprites) {}

// Both pointers must change together, or colour and fading would still follow the old model.
void Sprite::SetOwner(TransformNode* owner) {
  owner_ = owner;
  ownerModel_ = dynamic_cast<Model*>(owner);
}

Sprite::~Sprite() = default;

void Sprite::Setup(const ImageRecord&) {}
void Sprite::Update() {}
void Sprite::SetFps(float) {}
bool Sprite::IsModelSprite() const { return true; }
void Sprite::Special(int, const void*) {}

// For a sprite that sorts by y, this key holds only until the next UpdateDepthKey adds the world y
// again.
void Sprite::SetLayer(int layer) {
  layer_ = layer;
  depthKey_ = layer;
  if (owner_) owner_->MarkDirty();
}

std::uint32_t Sprite::ModulatedColor() const {
  const Model* model = GetOwnerModel();
  return model ? model->ModulateColor(color_) : color_;
}

void Sprite::UpdateDepthKey(const math::matrix3& world) {
  // A world y of 120.8 on layer 2000 gives 120 + 2000 = 2120. Other sprites keep the key from
  // SetLayer. Adding as double keeps the sum from overflowing an int.
  if ((owner_ && owner_->IsDynamic()) || (flags_ & FLAG_SORT_BY_Y))
    depthKey_ = math::TruncToInt(static_cast<double>(math::TruncToInt(world.m21)) + layer_);
}

void Sprite::UpdateVertices(const math::matrix3& world) {
  UpdateDepthKey(world);
  QuadTransformRect(quad_, rect_, world);
}

// Without a current renderer nothing is queued.
void Sprite::QueueQuad(const Quad& quad) const {
  Gfx* gfx = Gfx::Current();
  if (!gfx) return;
  // Only models fade; a sprite on any other node draws at full brightness.
  if (ownerModel_ && ownerModel_->IsFadeable())
    gfx->AddQuadFaded(quad);
  else
    gfx->AddQuad(quad);
}

void Sprite::DrawQuad() { QueueQuad(quad_); }

void Sprite::ExtendOwnerBounds(float x0, float y0, float x1, float y1) const {
  Model* model = GetOwnerModel();
  if (!model) return;
  model->GetLocalBounds().Extend(x0, y0);
  model->GetLocalBounds().Extend(x1, y1);
}

// Corners 0 and 3 are top-left and bottom-right, enough to describe the rectangle. On a texture
// 256 wide, a left u of 0.25 reads as pixel 64.
void Sprite::GetTexturePixelRect(int out[4]) const {
  Gfx* gfx = Gfx::Current();
  const math::vector2 size = gfx ? gfx->GetTextureSize(quad_.texture) : math::vector2(-1.0f, -1.0f);
  out[0] = math::TruncToInt(static_cast<double>(quad_.v[0].u) * size.x);
  out[1] = math::TruncToInt(static_cast<double>(quad_.v[0].v) * size.y);
  out[2] = math::TruncToInt(static_cast<double>(quad_.v[3].u) * size.x);
  out[3] = math::TruncToInt(static_cast<double>(quad_.v[3].v) * size.y);
}

void Sprite::SetTexturePixelRect(std::uint32_t texture, const int pixels[4]) {
  quad_.texture = texture;
  Gfx* gfx = Gfx::Current();
  // Without a renderer the size is -1, which avoids a division by zero; reading back in the same
  // state multiplies by -1 again and restores the pixels.
  const math::vector2 size = gfx ? gfx->GetTextureSize(texture) : math::vector2(-1.0f, -1.0f);
  QuadSetUV(quad_, static_cast<float>(pixels[0]) / size.x, static_cast<float>(pixels[1]) / size.y,
            static_cast<float>(pixels[2]) / size.x, static_cast<float>(pixels[3]) / size.y);
}
