/*
 * Plays a list of images as one quad. Setup gives every image a frame quad with its texture,
 * rectangle and UVs; Update moves the time on, CurrentFrameIndex turns it into an index, and
 * SetFrame copies that frame into quad_ and rect_. The dirty flag, set by SetFrame and
 * SetTransform, makes Draw work out the vertices again. SetupFrames fills existing slots only, so
 * AllocFrames has to run first.
 */
#include "render/scene/SpriteAnim.h"

#include <cmath>
#include <limits>

#include "framework/Timer.h"
#include "render/motion/AnimationManager.h"
#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/NamedPoints.h"
#include "render/scene/SpriteImage.h"

SpriteAnim::SpriteAnim(TransformNode* owner) : Sprite(owner) {}

SpriteAnim::~SpriteAnim() { ReleaseFrames(); }

Sprite* SpriteAnim::Create(Model* owner) { return new SpriteAnim(owner); }

void SpriteAnim::ReleaseFrames() {
  // The references belong to the frames; quad_.texture is just a copy of one of them. Without a
  // Gfx only the array is freed.
  if (Gfx* gfx = Gfx::Current())
    for (std::uint32_t i = 0; i < frameSlots_; ++i) gfx->ReleaseTexture(frames_[i].texture);
  delete[] frames_;
  frames_ = nullptr;
  frameSlots_ = 0;
}

void SpriteAnim::AllocFrames(std::uint32_t n) {
  ReleaseFrames();
  frames_ = n ? new Quad[n] : nullptr;
  frameSlots_ = n;
  frameCount_ = n;
  current_ = -1;
}

math::rect SpriteAnim::FrameRect(std::uint32_t i) const {
  const Quad& f = frames_[i];
  return math::rect(f.v[0].x, f.v[0].y, f.v[1].x, f.v[1].y);
}

void SpriteAnim::SetupFrames(const AnimRecord& rec, bool release) {
  const ImageRecord& first = rec.images[0];
  Gfx* gfx = Gfx::Current();
  // The smaller count wins: 6 images for 4 slots fill 4, while 3 images leave the fourth slot as
  // it was.
  const std::uint32_t n = rec.imageCount < frameSlots_ ? rec.imageCount : frameSlots_;
  for (std::uint32_t i = 0; i < n; ++i) {
    const ImageRecord& image = rec.images[i];
    Quad& f = frames_[i];
    if (release && gfx) gfx->ReleaseTexture(f.texture);
    f = Quad();
    const float x0 = static_cast<float>(image.dx), y0 = static_cast<float>(image.dy);
    const float x1 = static_cast<float>(static_cast<double>(image.dx) + image.w);
    const float y1 = static_cast<float>(static_cast<double>(image.dy) + image.h);
    f.v[0].x = x0;
    f.v[0].y = y0;
    f.v[1].x = x1;
    f.v[1].y = y1;
    if (gfx) {
      f.texture = gfx->LoadTexture(image.texture);
      QuadSetImageUV(f, image.tx, image.ty, image.w, image.h, gfx->GetTextureSize(f.texture),
                     first.flipx != 0, first.flipy != 0);
    }
    ExtendOwnerBounds(x0, y0, x1, y1);
  }
}

// Colour, depth, blend, flags and layer come from the animation's first image.
void SpriteAnim::TakeFirstImage(const ImageRecord& first) {
  color_ = first.colour;
  QuadSetZ(quad_, 0.5f);
  quad_.blend = first.blend;
  flags_ = first.flags;
  SetLayer(first.sort);
}

bool SpriteAnim::Setup(const AnimRecord& rec) {
  // Set before the SetFrame below: that call is virtual, and SpriteAnimArray reads its lists
  // through record_.
  record_ = &rec;
  const Model* model = GetOwnerModel();
  Gfx* gfx = Gfx::Current();
  definition_ = model && gfx ? gfx->GetModelDef(model->GetModelId()) : nullptr;
  const bool hasImages = rec.images && rec.imageCount > 0;
  AllocFrames(hasImages ? rec.imageCount : 0);
  if (hasImages) {
    TakeFirstImage(rec.images[0]);
    SetupFrames(rec, false);
  }
  SetFps(rec.fps);
  SetFrame(0);
  return hasImages;
}

bool SpriteAnim::Reinit(const AnimRecord& rec) {
  record_ = &rec;
  if (!rec.images || rec.imageCount == 0) return false;
  TakeFirstImage(rec.images[0]);
  SetupFrames(rec, true);
  return true;
}

void SpriteAnim::SetFps(float fps) {
  // Any finite time divided by infinity is 0, so the step count stays at 0 and a play-once
  // animation does not reach its end.
  frameDuration_ = fps == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / fps;
}

void SpriteAnim::SetTime(float seconds) {
  time_ = seconds;
  SetFrame(CurrentFrameIndex());
}

float SpriteAnim::GetDuration() const { return static_cast<float>(frameCount_) * frameDuration_; }

void SpriteAnim::SetReverse(std::uint8_t reverse) { reverse_ = reverse; }

std::uint32_t SpriteAnim::GetFrameCount() const { return frameCount_; }

// With 10 frames of 0.1 s, a time of 1.25 gives 12 steps, wrapped to index 2, or 7 in reverse. A
// negative time gives 0 in both directions.
std::uint32_t SpriteAnim::CurrentFrameIndex() const {
  if (frameCount_ == 0 || time_ < 0.0f) return 0;
  // A frame duration of 0, below 0 or not a number has no frame to count
  // to; such an animation shows its first frame.
  // The quotient in single precision, as the time and the duration are:
  // 0.5 s at 10 fps is frame 5, not the 4.9999999 a wider quotient gives.
  const float quotient = time_ / frameDuration_;
  double steps = std::trunc(static_cast<double>(quotient));
  // Negated because a NaN would slip past a plain steps < 0.
  if (!(steps >= 0.0) || std::isinf(steps)) steps = 0.0;
  // Wrapped while still a double: the remainder is below the frame count, so it fits the cast
  // however large the time is.
  const auto index = static_cast<std::uint32_t>(std::fmod(steps, static_cast<double>(frameCount_)));
  return reverse_ ? frameCount_ - 1 - index : index;
}

void SpriteAnim::SetFrame(std::uint32_t index) {
  if (current_ >= 0 && index == static_cast<std::uint32_t>(current_)) return;
  if (index >= frameCount_ || index >= frameSlots_) return;
  current_ = static_cast<int>(index);
  dirty_ = 1;
  const Quad& f = frames_[index];
  rect_ = FrameRect(index);
  quad_.texture = f.texture;
  for (int v = 0; v < 4; ++v) {
    quad_.v[v].u = f.v[v].u;
    quad_.v[v].v = f.v[v].v;
  }
}

void SpriteAnim::Update() {
  // Tested before the time moves, so the end is noticed one Update after it was passed. The time
  // is not rewound: playing again needs SetTime first.
  if (once_ && playing_ && time_ >= static_cast<float>(frameCount_) * frameDuration_) {
    playing_ = 0;
    pending_ = 1;
  } else if (playing_) {
    time_ += Timer::Instance()->GetDeltaIfRunning();
    const std::uint32_t index = CurrentFrameIndex();
    const auto current = static_cast<std::uint32_t>(current_);
    // Play-once must not wrap: with 4 frames of 0.1 s, a time of 0.41 gives index 0, which is not
    // above 3, so the last frame stays. Reversed, index 3 is not below 0.
    if (!once_ || (!reverse_ && index > current) || (reverse_ && index < current)) SetFrame(index);
  }
  if (pending_) {
    // Cleared before the call, so an Update made from within it does not signal twice.
    pending_ = 0;
    AnimationManager::Instance()->EmitComplete(owner_);
  }
}

void SpriteAnim::SetTransform(const math::matrix3& world) {
  UpdateDepthKey(world);
  dirty_ = 1;
  // Kept by address: the matrix has to stay alive, as Draw and GetPathPosition read it later.
  matrix_ = &world;
}

void SpriteAnim::Draw() {
  if (current_ < 0) return;  // no frame to show
  QuadSetColor(quad_, ModulatedColor());
  if (dirty_ && matrix_) {
    dirty_ = 0;
    UpdateVertices(*matrix_);
  }
  DrawQuad();
}

void SpriteAnim::GetPathPosition(math::vector2& out) const {
  out = math::vector2(0.0f, 0.0f);
  const NamedPoints* points = definition_ ? definition_->points : nullptr;
  if (!points || !points->points || points->count == 0) return;
  math::vector2 p = points->points[0];
  const float duration = GetDuration();
  if (points->count > 1 && duration > 0.0f && std::isfinite(duration)) {
    double t = std::fmod(static_cast<double>(time_ < 0.0f ? 0.0f : time_), duration);
    if (reverse_) t = duration - t;
    const double segment = duration / (points->count - 1);
    double s = t / segment;
    auto i = static_cast<std::uint32_t>(s);
    // Reversed at time 0, t is the full duration and s is 4 for 5 points; segment 3 with f = 1
    // then gives the last point without reading past it.
    if (i >= points->count - 1) i = points->count - 2;
    const float f = static_cast<float>(s - i);
    const math::vector2& a = points->points[i];
    const math::vector2& b = points->points[i + 1];
    p = a + (b - a) * f;
  }
  out = matrix_ ? p * *matrix_ : p;
}
