#include "render/morph/ClothMC.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "render/device/Gfx.h"
#include "render/scene/SpriteMorph.h"

namespace {
// What a pulled particle is drawn with: a white cross of this size and a
// white line to the mouse.
constexpr std::uint32_t kPullColour = 0xFFFFFFFFu;
constexpr int kPullCrossSize = 10;
// Weights of a spring's ends, each end's share of a correction: a particle
// of the top row is held, and along the bottom row the right-hand end takes
// five sixths of each correction.
constexpr float kHeld = 0.0f;
constexpr float kFree = 1.0f;
constexpr float kBottomRowNeighbour = 5.0f;
}  // namespace

ClothMC::ClothMC(void* data) : MorphControl(data) {}

ClothMC::~ClothMC() = default;

MorphControl* CreateClothMC(void* data) { return new ClothMC(data); }

math::random& ClothMC::SharedRandom() {
  static math::random random;
  return random;
}

// --- setup ------------------------------------------------------------------------

void ClothMC::Allocate(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  const std::size_t n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  previous_.assign(n, math::vector3(0.0f, 0.0f, 0.0f));
  positions_.assign(n, math::vector3(0.0f, 0.0f, 0.0f));
  forces_.assign(n, math::vector3(0.0f, 0.0f, 0.0f));
  springs_.clear();
  damping_ = kDamping;
  scale_ = kScale;
}

void ClothMC::AddSpring(int i, int j, float weightI, float weightJ) {
  const float rest =
      (positions_[static_cast<std::size_t>(j)] - positions_[static_cast<std::size_t>(i)]).Length();
  springs_.push_back(ClothSpring{i, j, rest, weightI, weightJ});
}

void ClothMC::Setup() {
  SharedRandom().SeedWithTime();
  if (!sprite_) return;
  const int cellsX = sprite_->GetColumns(), cellsY = sprite_->GetRows();
  if (cellsX <= 0 || cellsY <= 0) {
    Out_log("Cloth refused:%i x %i", cellsX, cellsY);
    return;
  }
  Allocate(cellsX + 1, cellsY + 1);
  const math::vector2* vertices = sprite_->GetVertices();
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * columns_ + c);
      positions_[i] = math::vector3(vertices[i].x / scale_, vertices[i].y / scale_, 0.0f);
      previous_[i] = positions_[i];
      Out_log("%i %i %f", c, r, static_cast<double>(positions_[i].z));
    }
  }
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const int i = r * columns_ + c;
      for (int direction : {RIGHT, UP, LEFT, DOWN}) {
        const int n = GetNeighbourIndex(c, r, direction);
        // Every particle before this one has joined all its neighbours, so
        // a neighbour earlier in the walk is joined already (HasSpring would
        // say so, at a cost that grows with the cloth).
        if (n < i) continue;
        AddSpring(i, n, r == 0 ? kHeld : kFree, r == rows_ - 1 ? kBottomRowNeighbour : kFree);
      }
    }
  }
  gravity_ = math::vector3(0.0f, 9.8f, 0.0f);
}

// --- the grid ---------------------------------------------------------------------

int ClothMC::GetNeighbourIndex(int c, int r, int direction) const {
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return -1;
  switch (direction) {
    case RIGHT:
      ++c;
      break;
    case UP:
      --r;
      break;
    case LEFT:
      --c;
      break;
    case DOWN:
      ++r;
      break;
    default:
      return -1;
  }
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return -1;
  return r * columns_ + c;
}

math::vector3* ClothMC::GetParticle(int c, int r) {
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return nullptr;
  return &positions_[static_cast<std::size_t>(r * columns_ + c)];
}

math::vector3* ClothMC::GetNeighbour(int c, int r, int direction) {
  const int n = GetNeighbourIndex(c, r, direction);
  return n < 0 ? nullptr : &positions_[static_cast<std::size_t>(n)];
}

bool ClothMC::HasSpring(int a, int b) const {
  for (const ClothSpring& s : springs_)
    if ((s.i == a && s.j == b) || (s.i == b && s.j == a)) return true;
  return false;
}

// --- the simulation ---------------------------------------------------------------

void ClothMC::Update(float dt) {
  if (positions_.empty()) return;
  accumulator_ += dt;
  if (accumulator_ < kStep) return;

  Mouse* mouse = Mouse::Instance();
  const bool pulling = mouse->IsDown(0);
  const std::size_t count = positions_.size();
  for (std::size_t i = 0; i < count; ++i) {
    math::vector3& f = forces_[i];
    // The top row is held. Its force is cleared every frame as well, so
    // that a pull of a top-row particle ends with the button.
    if (i < static_cast<std::size_t>(columns_)) {
      f.x = f.y = 0.0f;
    } else {
      f.x = gravity_.x;
      f.y = gravity_.y;
    }
  }
  // A grid too small to hold the pulled particle has nothing to pull.
  if (pulling && pulled_ >= 0 && static_cast<std::size_t>(pulled_) < count) {
    const math::vector3& p = positions_[static_cast<std::size_t>(pulled_)];
    const math::vector2 w = math::vector2(p.x * scale_, p.y * scale_) * sprite_->GetMatrix();
    const math::vector2& target = mouse->GetPosition();
    if (Gfx* gfx = Gfx::Current()) {
      gfx->DrawCross(w, kPullColour, kPullCrossSize);
      gfx->AddLine(w, target, kPullColour);
    }
    math::vector3& f = forces_[static_cast<std::size_t>(pulled_)];
    f.x = target.x - w.x;
    f.y = target.y - w.y;
  }

  bool stepped = false;
  while (accumulator_ > kStep) {
    accumulator_ -= kStep;
    Step(kStep);
    stepped = true;
  }
  if (stepped) WriteVertices();
}

void ClothMC::Step(float h) {
  const std::size_t count = positions_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const math::vector3 old = positions_[i];
    positions_[i] = old + damping_ * (old - previous_[i]) + forces_[i] * h * h;
    previous_[i] = old;
  }
  for (int pass = 0; pass < kRelaxPasses; ++pass) {
    for (const ClothSpring& s : springs_) {
      math::vector3& a = positions_[static_cast<std::size_t>(s.i)];
      math::vector3& b = positions_[static_cast<std::size_t>(s.j)];
      const math::vector3 d = b - a;
      const float length = d.Length();
      // Two ends in one place give no direction to push them apart in.
      if (length == 0.0f) continue;
      const float k = (length - s.restLength) / ((s.weightI + s.weightJ) * length);
      a += s.weightI * k * d;
      b -= s.weightJ * k * d;
    }
  }
}

void ClothMC::WriteVertices() {
  if (!sprite_) return;
  math::vector2* vertices = sprite_->GetVertices();
  const std::size_t count = positions_.size();
  for (std::size_t i = 0; i < count; ++i)
    vertices[i] = math::vector2(positions_[i].x * scale_, positions_[i].y * scale_);
}
