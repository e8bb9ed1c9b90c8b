/*
 * Reduces a grid one cell wide to its centre line, lets the inherited Update and Step move that
 * chain, and spreads it back into vertex pairs. Setup must fill the particles and the half width
 * first, since WriteVertices builds each pair from them.
 */
#include "render/morph/TugMC.h"

#include "framework/Log.h"
#include "render/scene/SpriteMorph.h"

// Update pulls this particle only when the chain has at least 16 rows; a shorter rope ignores the
// mouse.
TugMC::TugMC(void* data) : ClothMC(data) { pulled_ = 15; }

TugMC::~TugMC() = default;

MorphControl* CreateTugMC(void* data) { return new TugMC(data); }

void TugMC::Setup() {
  SharedRandom().SeedWithTime();
  if (!sprite_) return;
  const int cellsX = sprite_->GetColumns(), cellsY = sprite_->GetRows();
  // Each row's two vertices are read as indexes 2r and 2r + 1, which only a
  // grid one cell wide lays out so.
  if (cellsX != 1 || cellsY < 1) {
    Out_log("Rope refused:%i x %i", cellsX, cellsY);
    return;
  }
  Allocate(1, cellsY + 1);
  const math::vector2* vertices = sprite_->GetVertices();
  for (int r = 0; r < rows_; ++r) {
    const math::vector2& left = vertices[2 * r];
    const math::vector2& right = vertices[2 * r + 1];
    const std::size_t i = static_cast<std::size_t>(r);
    positions_[i] =
        math::vector3((left.x / scale_ + right.x / scale_) / 2.0f, left.y / scale_, 0.0f);
    previous_[i] = positions_[i];
  }
  // With weights 0 and 1 the first spring moves only particle 1, by the whole correction; later
  // springs split theirs evenly.
  for (int r = 0; r + 1 < rows_; ++r) AddSpring(r, r + 1, r == 0 ? 0.0f : 1.0f, 1.0f);
  gravity_ = math::vector3(0.0f, 9.8f, 0.0f);
  halfWidth_ = (vertices[1].x - vertices[0].x) / 2.0f;
}

void TugMC::WriteVertices() {
  if (!sprite_ || rows_ < 2) return;
  math::vector2* vertices = sprite_->GetVertices();
  auto at = [this](int k) {
    const math::vector3& p = positions_[static_cast<std::size_t>(k)];
    return math::vector2(p.x * scale_, p.y * scale_);
  };
  // For a chain hanging straight down the normal is (-1, 0), so a half width of 10 puts the even
  // vertex 10 pixels left of the particle and the odd one 10 right.
  auto place = [&](int k, math::vector2 normal) {
    normal.Normalize();
    const math::vector2 p = at(k);
    vertices[2 * k] = p + halfWidth_ * normal;
    vertices[2 * k + 1] = p - halfWidth_ * normal;
  };
  for (int k = 0; k + 2 < rows_; ++k) {
    const math::vector2 d1 = at(k + 1) - at(k);
    const math::vector2 d2 = at(k + 2) - at(k + 1);
    // The two normals are summed at their segments' lengths, so the longer segment turns the joint
    // more.
    place(k + 1, math::vector2(-d1.y, d1.x) + math::vector2(-d2.y, d2.x));
  }
  const math::vector2 d = at(rows_ - 1) - at(rows_ - 2);
  place(rows_ - 1, math::vector2(-d.y, d.x));
}
