/*
 * Gathers what a model is made of while its element is read, then turns it into one definition.
 * Load takes the name and the fadeable flag, AddChild sorts the children by type, and AddPoint
 * receives named points both from here and from a Positions element. End calls BuildDefinition,
 * which takes the contents out of the child loaders, and passes the result to the renderer.
 */
#include "render/scene/ModelLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Senszone.h"
#include "render/motion/AnimationLoad.h"
#include "render/device/Gfx.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/MorphLoad.h"
#include "render/scene/RectLoad.h"
#include "render/scene/SenszoneLoad.h"
#include "render/scene/SpriteLoad.h"
#include "render/scene/VectorLoad.h"

namespace {
LoaderRegistration s_registration("Model", &ModelLoad::Create);
}  // namespace

ILoadable* ModelLoad::Create() { return new ModelLoad(); }

void ModelLoad::Load(IData*, IElementLoad* element) {
  const char* id = nullptr;
  element->GetString("id", &id);
  // A std::string can't be assigned a null pointer, so a missing id becomes the empty name.
  name_ = id ? id : "";
  element->GetBool("fadeable", &fadeable_);
}

// The child pointers are kept without ownership, so the loaders must live until BuildDefinition
// has run. A child of another type is ignored.
void ModelLoad::AddChild(IData* child) {
  if (auto* sprite = dynamic_cast<SpriteLoad*>(child)) {
    images_.push_back(sprite);
  } else if (auto* animation = dynamic_cast<AnimationLoad*>(child)) {
    if (animation->IsFrameAnimation()) animations_.push_back(animation);
  } else if (auto* morph = dynamic_cast<MorphLoad*>(child)) {
    morphs_.push_back(morph);
  } else if (auto* vector = dynamic_cast<VectorLoad*>(child)) {
    AddPoint(vector->GetPoint(), vector->GetSort(), vector->GetId());
  } else if (auto* zone = dynamic_cast<SenszoneLoad*>(child)) {
    // A later zone replaces an earlier one, and the same holds for the rectangle below; the other
    // kinds add up.
    zone_ = zone;
  } else if (auto* rect = dynamic_cast<RectLoad*>(child)) {
    rect_ = rect;
  }
}

void ModelLoad::AddPoint(const math::vector2& point, int sort, const std::string& id) {
  points_.push_back(Point{point, sort, id});
}

// TakeRecord and TakeZone move ownership into the definition, so each child can be drained only
// once. A kind without children leaves its array null and its count zero.
ModelDefinition ModelLoad::BuildDefinition() {
  ModelDefinition d;
  if (!images_.empty()) {
    d.imageCount = static_cast<std::uint32_t>(images_.size());
    d.images = new ImageRecord[images_.size()];
    for (std::size_t i = 0; i < images_.size(); ++i) d.images[i] = images_[i]->TakeRecord();
  }
  if (!animations_.empty()) {
    d.animationCount = static_cast<std::uint32_t>(animations_.size());
    d.animations = new AnimRecord[animations_.size()];
    for (std::size_t i = 0; i < animations_.size(); ++i) d.animations[i] = animations_[i]->TakeRecord();
  }
  if (!morphs_.empty()) {
    d.morphCount = static_cast<std::uint32_t>(morphs_.size());
    d.morphs = new MorphRecord[morphs_.size()];
    for (std::size_t i = 0; i < morphs_.size(); ++i) d.morphs[i] = morphs_[i]->TakeRecord();
  }
  if (!points_.empty()) {
    NamedPoints* p = new NamedPoints;
    p->count = static_cast<std::uint32_t>(points_.size());
    p->points = new math::vector2[points_.size()];
    p->values = new int[points_.size()];
    // Names only when the first point has one; then a point without a name
    // has a null entry.
    const bool named = !points_[0].id.empty();
    // Ids "a", "", "b" give the names a, null, b; ids "", "b" give no name array at all, and the
    // second point can then be reached by index only.
    if (named) p->names = new char*[points_.size()];
    for (std::size_t i = 0; i < points_.size(); ++i) {
      p->points[i] = points_[i].position;
      p->values[i] = points_[i].sort;
      if (named)
        p->names[i] = points_[i].id.empty() ? nullptr : CopyRecordString(points_[i].id.c_str());
    }
    d.points = p;
  }
  if (zone_) d.hitZone = zone_->TakeZone();
  // Without a rectangle the bounds stay null and the layer stays 0.
  if (rect_) {
    d.bounds = new math::rect(rect_->GetRect());
    d.layer = rect_->GetSort();
  }
  d.fadeable = fadeable_;
  // The children are now empty, so forgetting them keeps a second call from building records out
  // of drained loaders.
  images_.clear();
  animations_.clear();
  morphs_.clear();
  points_.clear();
  zone_ = nullptr;
  rect_ = nullptr;
  return d;
}

void ModelLoad::End(IData*) { Gfx::Instance()->AddModel(name_.c_str(), BuildDefinition()); }
