/*
 * Builds each animation frame from several quads. The base class loads one frame slot per image
 * and keeps the timing; its Update calls the SetFrame here, which turns a frame list into quads
 * that borrow the slots' textures, and Draw queues them. So frameCount_ counts lists while
 * frameSlots_ counts images.
 */
#include "render/scene/SpriteAnimArray.h"

#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteImage.h"

SpriteAnimArray::SpriteAnimArray(TransformNode* owner) : SpriteAnim(owner) {}

SpriteAnimArray::~SpriteAnimArray() {
  delete[] quads_;
  delete[] rects_;
}

Sprite* SpriteAnimArray::Create(Model* owner) { return new SpriteAnimArray(owner); }

std::uint32_t SpriteAnimArray::ListCount() const {
  return record_ && record_->frameLists ? record_->frameCount : 0;
}

// A list starts with its length: {3, 0, 4, 7} needs three quads. Sizing for the longest list
// spares SetFrame any allocation. The arrays must be ready before the base Setup, which already
// calls SetFrame(0).
bool SpriteAnimArray::Setup(const AnimRecord& rec) {
  std::uint32_t longest = 0;
  if (rec.frameLists)
    for (std::uint32_t i = 0; i < rec.frameCount; ++i)
      if (rec.frameLists[i] && rec.frameLists[i][0] > longest) longest = rec.frameLists[i][0];
  delete[] quads_;
  delete[] rects_;
  quads_ = longest ? new Quad[longest] : nullptr;
  rects_ = longest ? new math::rect[longest] : nullptr;
  quadSlots_ = longest;
  quadCount_ = 0;
  const bool ok = SpriteAnim::Setup(rec);
  // Has to follow the base Setup, which set the count to the number of images: 12 images in 4
  // lists make 4 frames.
  frameCount_ = ListCount();
  return ok;
}

bool SpriteAnimArray::Reinit(const AnimRecord& rec) { return Setup(rec); }

void SpriteAnimArray::SetFrame(std::uint32_t index) {
  if (index >= ListCount()) return;
  current_ = static_cast<int>(index);
  // Cleared before the null test, so a missing list shows nothing instead of the previous frame.
  quadCount_ = 0;
  dirty_ = 1;
  const std::uint32_t* list = record_->frameLists[index];
  if (!list) return;
  Gfx* gfx = Gfx::Current();
  const std::uint32_t n = list[0];
  for (std::uint32_t k = 0; k < n && quadCount_ < quadSlots_; ++k) {
    // Entries the file gave no digits for read -1; they and any index past
    // the images show nothing.
    const std::uint32_t g = list[1 + k];
    if (g >= record_->imageCount || g >= frameSlots_) continue;
    const ImageRecord& image = record_->images[g];
    Quad& q = quads_[quadCount_];
    rects_[quadCount_] = FrameRect(g);
    // The frame holds the image's texture reference; the quad borrows it.
    q.texture = frames_[g].texture;
    q.blend = image.blend;
    const math::vector2 size =
        gfx ? gfx->GetTextureSize(q.texture) : math::vector2(-1.0f, -1.0f);
    QuadSetImageUV(q, image.tx, image.ty, image.w, image.h, size, false, false);
    // Skipped entries take no slot: {3, 0, 99, 2} with 5 images gives two adjacent quads.
    ++quadCount_;
  }
}

void SpriteAnimArray::Draw() {
  const std::uint32_t colour = ModulatedColor();
  for (std::uint32_t k = 0; k < quadCount_; ++k) {
    if (dirty_ && matrix_) QuadTransformRect(quads_[k], rects_[k], *matrix_);
    QuadSetColor(quads_[k], colour);
    QueueQuad(quads_[k]);
  }
  // Cleared after the loop, because every quad tests the flag.
  dirty_ = 0;
}
