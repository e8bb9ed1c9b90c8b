/*
 * Ties a sprite to its owner node and hands its quad to the renderer. The owner's cast to Model is
 * kept whenever the owner is set, so DrawQuad can choose between faded and plain drawing without
 * casting on each draw.
 */
#include "render/Sprite.h"

#include "render/Gfx.h"
#include "render/Model.h"
#include "render/TransformNode.h"

Sprite::Sprite(TransformNode* owner)
    : owner_(owner), ownerModel_(dynamic_cast<const Model*>(owner)) {}

void Sprite::SetOwner(TransformNode* owner) {
  owner_ = owner;
  ownerModel_ = dynamic_cast<const Model*>(owner);
}

Sprite::~Sprite() = default;

void Sprite::Setup(const ImageRecord&) {}
void Sprite::Update() {}
void Sprite::SetFps(float) {}
bool Sprite::IsModelSprite() const { return true; }
void Sprite::Special(int, const void*) {}

void Sprite::SetLayer(int layer) {
  layer_ = layer;
  // The depth key follows the layer here, so the two agree after each call.
  depthKey_ = layer;
  if (owner_) owner_->MarkDirty();
}

void Sprite::DrawQuad() {
  // Only models fade; a sprite on any other node draws at full brightness.
  Gfx* gfx = Gfx::Instance();
  if (ownerModel_ && ownerModel_->IsFadeable())
    gfx->AddQuadFaded(quad_);
  else
    gfx->AddQuad(quad_);
}
