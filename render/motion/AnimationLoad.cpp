/*
 * Handles an "Animation" element in one of two ways, chosen in Load by its parent. Under a model
 * it gathers sprites and frames, and End packs them into a record that TakeRecord gives away;
 * elsewhere it just loads the named animation file.
 */
#include "render/motion/AnimationLoad.h"

#include <cstdint>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/scene/FrameLoad.h"
#include "render/scene/ModelLoad.h"
#include "render/motion/SplineFile.h"
#include "render/scene/SpriteLoad.h"

namespace {
LoaderRegistration s_registration("Animation", &AnimationLoad::Create);
}

AnimationLoad::~AnimationLoad() { ReleaseAnimRecord(record_); }

ILoadable* AnimationLoad::Create() { return new AnimationLoad(); }

void AnimationLoad::Load(IData* parent, IElementLoad* element) {
  // A null parent also fails the cast and takes the file route.
  frameAnimation_ = dynamic_cast<ModelLoad*>(parent) != nullptr;
  if (frameAnimation_) {
    element->GetFloat("fps", &fps_);
    return;
  }
  const char* name = nullptr;
  element->GetString("name", &name);
  LoadAnimationFile(name);
}

void AnimationLoad::AddChild(IData* child) {
  if (!frameAnimation_) return;
  // Only the pointers are kept, so these children have to live until End reads them.
  if (auto* sprite = dynamic_cast<SpriteLoad*>(child))
    images_.push_back(sprite);
  else if (auto* frame = dynamic_cast<FrameLoad*>(child))
    frames_.push_back(frame);
}

void AnimationLoad::End(IData* parent) {
  if (!frameAnimation_) return;
  // Releases what an earlier End built before its fields are overwritten.
  ReleaseAnimRecord(record_);
  record_.fps = fps_;
  record_.imageCount = static_cast<std::uint32_t>(images_.size());
  if (!images_.empty()) {
    record_.images = new ImageRecord[images_.size()];
    for (std::size_t i = 0; i < images_.size(); ++i) record_.images[i] = images_[i]->TakeRecord();
  }
  if (!frames_.empty()) {
    record_.frameCount = static_cast<std::uint32_t>(frames_.size());
    record_.frameLists = new std::uint32_t*[frames_.size()];
    for (std::size_t f = 0; f < frames_.size(); ++f) {
      const std::vector<std::int32_t>& indexes = frames_[f]->GetIndexes();
      // The length comes first: indexes 4 and 7 are stored as 2, 4, 7, and an empty frame as a
      // single 0.
      std::uint32_t* list = new std::uint32_t[indexes.size() + 1];
      list[0] = static_cast<std::uint32_t>(indexes.size());
      for (std::size_t k = 0; k < indexes.size(); ++k) list[k + 1] = static_cast<std::uint32_t>(indexes[k]);
      record_.frameLists[f] = list;
    }
  }
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}

AnimRecord AnimationLoad::TakeRecord() {
  AnimRecord taken = record_;
  // Emptied so that the destructor does not release arrays that now belong to the caller.
  record_ = AnimRecord{};
  return taken;
}
