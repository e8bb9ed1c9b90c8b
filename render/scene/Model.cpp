/*
 * Owns a list of sprites built from a ModelDefinition and places, colours, layers and hit-tests
 * them as one scene node. SetModel fills the list; OnTransformChanged then passes the world matrix
 * to the sprites, the world bounds and the hit zone, and Collect queues the sprites for drawing.
 * Code that changes the local bounds calls MarkDirty, because the world bounds are derived from
 * them only when the transform is worked out again. text_ and morph_ do not own their sprites, so
 * ForgetSprite has to clear them before a sprite is deleted.
 */
#include "render/scene/Model.h"

#include <algorithm>
#include <climits>

#include "framework/MathFunctions.h"
#include "framework/Senszone.h"
#include "render/device/Gfx.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteAnim.h"
#include "render/scene/SpriteAnimArray.h"
#include "render/scene/SpriteImage.h"
#include "render/scene/SpriteMorph.h"

using math::ClampToInt;
using math::TruncToInt;

Model::Model() = default;

Model::Model(const char* name) : TransformNode(name) {}

Model::~Model() {
  delete hitZone_;
  hitZone_ = nullptr;
  std::vector<Sprite*> doomed;
  // The list is emptied and both side pointers cleared before the first deletion, so nothing that
  // runs meanwhile can reach a deleted sprite through this model.
  doomed.swap(sprites_);
  text_ = nullptr;
  morph_ = nullptr;
  for (Sprite* s : doomed) DeleteSprite(s);
  delete[] hitMask_;
  hitMask_ = nullptr;
}

Model* Model::Create(TransformNode* parent) {
  Model* model = new Model();
  model->SetParent(parent, false);
  if (parent && parent->IsDynamic()) model->SetDynamic(true, true);
  return model;
}

// --- definitions ------------------------------------------------------------------

bool Model::SetModelByName(const char* name) {
  if (!name) return false;
  return SetModelById(Gfx::Instance()->FindModelId(name));
}

bool Model::SetModelById(int id) {
  ModelDefinition* d = Gfx::Instance()->GetModelDef(id);
  // A refused id returns before SetModel, so the current sprites stay. Id -1 skips the checks and
  // goes on with whatever the lookup gave, null included.
  if (id != -1) {
    if (!d) return false;
    // A definition with only morphs (or nothing) has nothing to lay out by.
    if (d->imageCount == 0 && d->animationCount == 0 && !d->bounds) return false;
  }
  return SetModel(d, id);
}

// Replaces only the sprites that report IsModelSprite; others, added by hand, survive and come
// before the new ones in the list. A null definition still stores the id, drops the old model
// sprites and hit zone, and returns true with the local bounds unchanged.
bool Model::SetModel(ModelDefinition* d, int id) {
  modelId_ = id;
  delete hitZone_;
  hitZone_ = nullptr;

  std::vector<Sprite*> kept;
  std::vector<Sprite*> dropped;
  for (Sprite* s : sprites_) (s->IsModelSprite() ? dropped : kept).push_back(s);
  sprites_.swap(kept);
  for (Sprite* s : dropped) {
    ForgetSprite(s);
    DeleteSprite(s);
  }
  if (!d) return true;

  // MakeEmpty and Finish enclose the setup of all the new sprites; bounds given by the definition
  // itself replace the result further down.
  localBounds_.MakeEmpty();
  if (d->images)
    for (std::uint32_t i = 0; i < d->imageCount; ++i)
      if (Sprite* s = AddSprite(&SpriteImage::Create)) s->Setup(d->images[i]);
  if (d->animations) {
    for (std::uint32_t i = 0; i < d->animationCount; ++i) {
      const AnimRecord& rec = d->animations[i];
      // Both factories have to produce a SpriteAnim or a class derived from it, since the cast
      // below is unchecked.
      Sprite* s = AddSprite(rec.frameLists ? &SpriteAnimArray::Create : &SpriteAnim::Create);
      if (!s) continue;
      static_cast<SpriteAnim*>(s)->Setup(rec);
      s->SetFps(rec.fps);
    }
  }
  if (d->morphs)
    for (std::uint32_t i = 0; i < d->morphCount; ++i)
      if (Sprite* s = AddSprite(&CreateSpriteMorph)) static_cast<SpriteMorph*>(s)->Setup(d->morphs[i]);
  localBounds_.Finish();
  MarkDirty();

  // A copy, because OnTransformChanged transforms the zone, which must not alter the definition's
  // own.
  if (d->hitZone) hitZone_ = new Senszone(*d->hitZone);
  if (d->bounds) {
    // The definition's layer reaches the text only when it also has bounds; layer 0 leaves the
    // text where it is.
    if (d->layer != 0 && text_) text_->SetLayer(d->layer);
    localBounds_ = *d->bounds;
  }
  fadeable_ = d->fadeable;
  return true;
}

// --- sprites --------------------------------------------------------------------

Sprite* Model::AddSprite(SpriteFactory factory) {
  Sprite* s = factory ? factory(this) : nullptr;
  // From here the model owns the sprite and deletes it in RemoveSprite, SetModel or the
  // destructor.
  if (s) sprites_.push_back(s);
  return s;
}

// Call this before DeleteSprite, while the pointer can still be compared and converted.
void Model::ForgetSprite(Sprite* sprite) {
  if (sprite == text_) text_ = nullptr;
  if (morph_ && sprite == static_cast<Sprite*>(morph_)) morph_ = nullptr;
}

bool Model::RemoveSprite(Sprite* sprite) {
  auto it = std::find(sprites_.begin(), sprites_.end(), sprite);
  // A sprite that is not in this model's list is not deleted.
  if (it == sprites_.end()) return false;
  sprites_.erase(it);
  ForgetSprite(sprite);
  DeleteSprite(sprite);
  return true;
}

Sprite* Model::GetSprite(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= sprites_.size()) return nullptr;
  return sprites_[static_cast<std::size_t>(i)];
}

// --- bounds and hits --------------------------------------------------------------

void Model::SetLocalBounds(const math::vector2& min, const math::vector2& max) {
  localBounds_.Set(min, max);
  MarkDirty();
}

const math::rect& Model::GetWorldBounds() {
  if (IsDirty()) GetWorldMatrix();
  return worldBounds_;
}

bool Model::HitTest(const math::vector2& p) {
  // The zone and the bounds follow the world matrix; bring them up to date.
  if (IsDirty()) GetWorldMatrix();
  // The tests go from most to least specific: a hit zone decides alone, then a mask, and the plain
  // bounds only when there is neither.
  if (hitZone_) return hitZone_->Contains(p);
  const bool inside = worldBounds_.Contains(p);
  if (!hitMask_) return inside;
  const math::vector2 world = GetWorldPosition();
  const math::vector2 whole(static_cast<float>(TruncToInt(world.x)),
                            static_cast<float>(TruncToInt(world.y)));
  // The offset into the mask, from the world position cut to whole units; rotation and scale play
  // no part. With the world at (100.7, 50.2), local minimum (-10, -5) and p (95, 50), d is (4, 4);
  // in a mask 20 wide that is index 84.
  const math::vector2 d = p - (whole + localBounds_.min) - math::vector2(1.0f, 1.0f);
  const int width = hitMask_[0], height = hitMask_[1];
  // Written as !(d.x >= 0) so that a NaN coordinate is also rejected before it is turned into an
  // index.
  if (!(d.x >= 0.0f) || d.x >= width || !(d.y >= 0.0f) || d.y >= height) return false;
  // Row and column each cut to a whole pixel, so the index stays inside
  // the mask for any point inside it.
  const int index = TruncToInt(d.y) * width + TruncToInt(d.x);
  return hitMask_[2 + index] != 0;
}

// Builds the mask from the texture of the first sprite, of source if given. The old mask goes
// first, so after a failure HitTest works with the zone or bounds. The layout is one byte of
// width, one of height, then one byte per pixel, row by row.
bool Model::BuildHitMask(Model* source) {
  delete[] hitMask_;
  hitMask_ = nullptr;
  Model* from = source ? source : this;
  Sprite* sprite = from->GetSprite(0);
  Gfx* gfx = Gfx::Current();
  if (!sprite || sprite->GetTexture() == kNoTexture || !gfx) return false;
  int px[4];
  sprite->GetTexturePixelRect(px);
  const math::vector2 size = gfx->GetTextureSize(sprite->GetTexture());
  const int texW = TruncToInt(size.x), texH = TruncToInt(size.y);
  // A mirrored sprite has its corners the other way round; the mask reads
  // the texture as it lies, inside the texture only.
  int x0 = std::max(0, std::min(px[0], px[2])), x1 = std::min(texW, std::max(px[0], px[2]));
  int y0 = std::max(0, std::min(px[1], px[3])), y1 = std::min(texH, std::max(px[1], px[3]));
  // Each side has to fit in one byte, so an area 300 wide keeps its first 255 columns. An empty
  // area gives 0, and the mask then rejects every point.
  const int width = std::max(0, std::min(255, x1 - x0));
  const int height = std::max(0, std::min(255, y1 - y0));
  int pitch = 0;
  const std::uint32_t* bits = gfx->LockTexture(sprite->GetTexture(), pitch);
  if (!bits) return false;
  auto* mask = new std::uint8_t[2 + static_cast<std::size_t>(width) * height];
  mask[0] = static_cast<std::uint8_t>(width);
  mask[1] = static_cast<std::uint8_t>(height);
  // The pitch is in bytes and a pixel takes four. Below, a pixel counts as solid when its alpha is
  // above 0x77, that is from 120 up.
  const int stride = pitch / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      mask[2 + y * width + x] = (bits[(y0 + y) * stride + x0 + x] >> 24) > 0x77u ? 255 : 0;
  gfx->UnlockTexture(sprite->GetTexture());
  hitMask_ = mask;
  if (source) {
    // HitTest measures from the local minimum, so a mask taken from source needs the bounds of
    // source too.
    localBounds_ = source->localBounds_;
    MarkDirty();
  }
  return true;
}

// --- layers -----------------------------------------------------------------------

void Model::ShiftLayers(int delta, bool recursive) {
  // Added in long long and clamped, so a large shift stops at the limits of int instead of
  // overflowing.
  for (Sprite* s : sprites_) s->SetLayer(ClampToInt(static_cast<long long>(s->GetLayer(true)) + delta));
  // The walk stops at a child that is not a Model, so models below such a child keep their layers.
  if (recursive)
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
      if (Model* m = dynamic_cast<Model*>(c)) m->ShiftLayers(delta, true);
  MarkDirty();
}

void Model::ShiftLayerBand(int band) {
  if (band != 0) ShiftLayers(ClampToInt(static_cast<long long>(band) * kLayerBand), false);
}

void Model::SetLayer(int layer, bool lowest, bool recursive) {
  // Shifts by the difference and so keeps the spacing: sprites on layers 3 and 5, with the lowest
  // set to 10, move to 10 and 12.
  ShiftLayers(ClampToInt(static_cast<long long>(layer) - GetLayer(lowest, recursive)), recursive);
}

int Model::GetLayer(bool lowest, bool recursive) const {
  // With no sprites the children are not asked: the answer is the definition's layer, or -1 for
  // lowest and 1 for highest when no model is set.
  if (sprites_.empty()) {
    if (modelId_ == -1) return lowest ? -1 : 1;
    Gfx* gfx = Gfx::Current();
    const ModelDefinition* d = gfx ? gfx->GetModelDef(modelId_) : nullptr;
    return d ? d->layer : 0;
  }
  int best = lowest ? INT_MAX : INT_MIN;
  auto take = [&best, lowest](int v) { best = lowest ? std::min(best, v) : std::max(best, v); };
  for (const Sprite* s : sprites_) take(s->GetLayer(true));
  if (recursive)
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling()) take(c->GetLayer(lowest, true));
  return best;
}

// --- colour -------------------------------------------------------------------------

void Model::SetColor(std::uint32_t argb, int mode) {
  // Mode 0 sets the colour and keeps the alpha, 1 does the reverse, 2 sets both. alphaFactor_ has
  // to follow each alpha change, because UpdateInheritedAlpha rebuilds the alpha from it. Another
  // mode changes nothing here but is still passed to the children.
  const std::uint32_t alpha = argb >> 24;
  switch (mode) {
    case 0:
      color_ = (color_ & 0xFF000000u) | (argb & 0x00FFFFFFu);
      break;
    case 1:
      color_ = (color_ & 0x00FFFFFFu) | (argb & 0xFF000000u);
      alphaFactor_ = static_cast<float>(alpha) / 255.0f;
      break;
    case 2:
      color_ = argb;
      alphaFactor_ = static_cast<float>(alpha) / 255.0f;
      break;
    default:
      break;
  }
  for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
    if (c->InheritsColor()) c->SetColor(argb, mode);
}

std::uint32_t Model::ModulateColor(std::uint32_t c) const {
  const std::uint32_t m = color_;
  // Alpha is scaled by 255, so full times full stays 255; the colour channels shift by 8, so 255
  // times 255 gives 254.
  const float a = static_cast<float>(c >> 24) / 255.0f * (static_cast<float>(m >> 24) / 255.0f) * 255.0f;
  const auto alpha = static_cast<std::uint32_t>(a);
  const std::uint32_t red = (((c >> 16) & 0xFFu) * ((m >> 16) & 0xFFu)) >> 8;
  const std::uint32_t green = (((c >> 8) & 0xFFu) * ((m >> 8) & 0xFFu)) >> 8;
  const std::uint32_t blue = ((c & 0xFFu) * (m & 0xFFu)) >> 8;
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

std::uint32_t Model::PremultiplyAlpha(std::uint32_t c) const {
  const std::uint32_t a = color_ >> 24;
  std::uint32_t out = 0;
  // Scales all four bytes of c, its alpha included, by this model's alpha alone: at alpha 128 a
  // byte of 200 becomes 100.
  for (int shift = 0; shift < 32; shift += 8) out |= ((((c >> shift) & 0xFFu) * a) / 256) << shift;
  return out;
}

void Model::UpdateInheritedAlpha() {
  const TransformNode* parent = GetParent();
  const float parentAlpha = static_cast<float>(parent ? parent->GetColor() >> 24 : 255u);
  // Starts from alphaFactor_ and not from the current alpha, so repeated calls do not fade
  // further. Factor 0.5 under an opaque parent gives 127.5, cut to 127. The parent's alpha has to
  // be up to date first.
  float a = alphaFactor_ * parentAlpha / 255.0f * 255.0f;
  if (!(a > 0.0f)) a = 0.0f;
  if (a > 255.0f) a = 255.0f;
  color_ = (color_ & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
}

void Model::SetBlend(std::uint32_t blend) {
  // An alpha-test blend goes only to sprites that already use one; other blends go to every
  // sprite. Only the low byte decides.
  const bool alphaTest = (blend & 0xFFu) == BLEND_ALPHAREF;
  for (Sprite* s : sprites_)
    if (!alphaTest || (s->GetQuad().blend & 0xFFu) == BLEND_ALPHAREF) s->SetBlend(blend);
}

// --- named points --------------------------------------------------------------------

const NamedPoints* Model::GetPointTable() const {
  Gfx* gfx = Gfx::Current();
  // Looked up by id on each call, so the model keeps no pointer into a definition.
  const ModelDefinition* d = gfx ? gfx->GetModelDef(modelId_) : nullptr;
  return d ? d->points : nullptr;
}

const math::vector2& Model::GetPoint(int index) const { return GetTablePointAt(GetPointTable(), index); }

const math::vector2& Model::GetPoint(const char* name) const { return GetTablePoint(GetPointTable(), name); }

int Model::GetPointValue(int index) const { return GetTableValueAt(GetPointTable(), index); }

int Model::GetPointValue(const char* name) const { return GetTableValue(GetPointTable(), name); }

int Model::GetPointCount() const { return GetTableCount(GetPointTable()); }

// --- morphs and the rest -----------------------------------------------------------

void Model::BeginMorph(int) {
  if (morph_) return;
  // Only the last sprite is tried, since SetModel adds morphs after images and animations; another
  // kind of sprite leaves morph_ null.
  morph_ = sprites_.empty() ? nullptr : dynamic_cast<SpriteMorph*>(sprites_.back());
}

void Model::SetMorphPoint(int index, const math::vector2& value) {
  // Without a morph from BeginMorph, or with an index outside its vertices, the call is ignored.
  if (!morph_ || index < 0 || index >= morph_->GetVertexCount()) return;
  morph_->GetVertices()[index] = value;
}

void Model::EndMorph() {}

void Model::Special(int kind, const void* value) {
  for (Sprite* s : sprites_) s->Special(kind, value);
}

void Model::OnTransformChanged() {
  const math::matrix3& world = GetWorldMatrix();
  for (Sprite* s : sprites_) s->SetTransform(world);
  // Derived afresh from the local bounds each time, so rounding does not build up over many moves.
  worldBounds_ = localBounds_.Transform(world);
  if (hitZone_) hitZone_->Transform(world);
}

bool Model::Update(Gfx* gfx) { return TransformNode::Update(gfx); }

bool Model::Collect(Gfx* gfx) {
  // Queues this model's own sprites in list order; children are not visited here.
  for (Sprite* s : sprites_) gfx->AddToDrawList(s);
  return true;
}
