/*
 * Draws an image as a grid of quads that bends when its points move. Setup builds the cell quads,
 * whose texture coordinates stay fixed, and one shared array of corner points, then attaches the
 * controller. Draw reads the points afresh and transforms them each time, so moving a point needs
 * no dirty flag, and neighbouring cells stay joined because they use the same points.
 */
#include "render/scene/SpriteMorph.h"

#include "framework/Functors.h"
#include "framework/Log.h"
#include "render/device/Gfx.h"
#include "render/morph/MorphControl.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/TransformNode.h"

namespace {
// A grid of more cells than this is no picture anyone bends; it is refused.
constexpr long long kMaxCells = 1 << 16;
}  // namespace

SpriteMorph::SpriteMorph(TransformNode* owner) : Sprite(owner) {}

SpriteMorph::~SpriteMorph() { Release(); }

Sprite* CreateSpriteMorph(Model* owner) { return new SpriteMorph(owner); }

void SpriteMorph::Release() {
  // Goes first, while the vertices of the sprite it was attached to still exist.
  delete control_;
  control_ = nullptr;
  // Every cell holds the same texture reference, taken once.
  if (Gfx* gfx = Gfx::Current()) gfx->ReleaseTexture(quad_.texture);
  // Reset so that a later Release, from Setup or the destructor, does not give the same reference
  // back twice.
  quad_.texture = kNoTexture;
  delete[] vertices_;
  delete[] quads_;
  vertices_ = nullptr;
  quads_ = nullptr;
  vertexCount_ = 0;
}

void SpriteMorph::Setup(const MorphRecord& record) {
  Release();
  const ImageRecord& r = record.image;
  columns_ = record.cellsX;
  rows_ = record.cellsY;
  // 256 x 256 cells just pass and 257 x 256 are refused. The sides are tested on their own too,
  // because a huge side times 0 would pass the product test and still ask for a huge vertex array.
  if (columns_ < 0 || rows_ < 0 || columns_ > kMaxCells || rows_ > kMaxCells ||
      static_cast<long long>(columns_) * static_cast<long long>(rows_) > kMaxCells) {
    Out_log("Morph grid refused:%i x %i", columns_, rows_);
    columns_ = rows_ = 0;
  }
  // 4 x 3 cells have 5 x 4 = 20 points. A refused grid of 0 x 0 keeps one point and no quads, so
  // GetVertices is not null but Draw shows nothing.
  vertexCount_ = (columns_ + 1) * (rows_ + 1);
  vertices_ = new math::vector2[static_cast<std::size_t>(vertexCount_)];
  if (columns_ > 0 && rows_ > 0) quads_ = new Quad[static_cast<std::size_t>(columns_ * rows_)];

  const float x0 = static_cast<float>(r.dx), y0 = static_cast<float>(r.dy);
  ExtendOwnerBounds(x0, y0, static_cast<float>(static_cast<double>(r.dx) + r.w),
                    static_cast<float>(static_cast<double>(r.dy) + r.h));
  flags_ = r.flags;
  color_ = r.colour;
  SetLayer(r.sort);

  Gfx* gfx = Gfx::Current();
  quad_.texture = gfx ? gfx->LoadTexture(r.texture) : kNoTexture;
  quad_.blend = r.blend;
  const math::vector2 size = gfx ? gfx->GetTextureSize(quad_.texture) : math::vector2(-1.0f, -1.0f);
  // A texture of no size (or none) has no place to take coordinates from;
  // dividing by its size would give infinities.
  const bool sized = size.x > 0.0f && size.y > 0.0f;
  const float su = sized ? r.tx / size.x : 0.0f, sv = sized ? r.ty / size.y : 0.0f;
  const float eu = sized ? (r.tx + static_cast<float>(r.w)) / size.x : 0.0f;
  const float ev = sized ? (r.ty + static_cast<float>(r.h)) / size.y : 0.0f;
  if (quads_) {
    for (int c = 0; c < columns_; ++c) {
      for (int row = 0; row < rows_; ++row) {
        Quad& q = quads_[CellIndex(c, row)];
        QuadSetZ(q, 0.5f);
        q.texture = quad_.texture;
        q.blend = r.blend;
        // With 4 columns and u from 0 to 0.5, cell 2 starts at 0.25 and is 0.125 wide.
        const float left = su + (eu - su) * c / columns_;
        const float top = sv + (ev - sv) * row / rows_;
        QuadSetUV(q, left, top, left + (eu - su) / columns_, top + (ev - sv) / rows_);
      }
    }
  }
  for (int i = 0; i <= columns_; ++i) {
    for (int j = 0; j <= rows_; ++j) {
      // With dx 10, w 100 and 4 columns, point 3 lies at x = 85. A side without cells would divide
      // by 0, so its points stay at the origin of the image.
      const float x = x0 + (columns_ ? static_cast<float>(i) * r.w / columns_ : 0.0f);
      const float y = y0 + (rows_ ? static_cast<float>(j) * r.h / rows_ : 0.0f);
      vertices_[j * (columns_ + 1) + i] = math::vector2(x, y);
      Out_log("x:%i y:%i  %f %f", i, j, static_cast<double>(x), static_cast<double>(y));
    }
  }
  // Comes after the grid is complete, because Attach receives the sprite and may use its points at
  // once.
  control_ = Functors::Instance()->CreateMorph(record.className, record.data);
  if (control_) control_->Attach(this);
  if (owner_) owner_->MarkDirty();
}

void SpriteMorph::SetTransform(const math::matrix3& world) { matrix_ = world; }

void SpriteMorph::Draw() {
  if (!quads_) return;
  Gfx* gfx = Gfx::Current();
  if (!gfx) return;
  const std::uint32_t colour = ModulatedColor();
  const int stride = columns_ + 1;
  for (int c = 0; c < columns_; ++c) {
    for (int r = 0; r < rows_; ++r) {
      Quad& q = quads_[CellIndex(c, r)];
      QuadSetColor(q, colour);
      // Top-left, top-right, bottom-left, bottom-right. A row has one more point than cells: in a
      // grid of 4 columns, cell (1, 2) uses points 11, 12, 16 and 17.
      const math::vector2 corners[4] = {vertices_[r * stride + c], vertices_[r * stride + c + 1],
                                        vertices_[(r + 1) * stride + c],
                                        vertices_[(r + 1) * stride + c + 1]};
      for (int k = 0; k < 4; ++k) {
        // The result goes into the quad only; the points stay in the owner's space, so transforms
        // do not pile up from one draw to the next.
        const math::vector2 p = corners[k] * matrix_;
        q.v[k].x = p.x;
        q.v[k].y = p.y;
      }
      gfx->AddQuad(q);
    }
  }
}
