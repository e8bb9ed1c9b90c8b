/*
 * Collects the finished tracks of an animation file and links them into one chain owned by the
 * animation manager, with one target index for each distinct target name.
 */
#include "render/motion/SplinesLoad.h"

#include <map>
#include <string>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/motion/Animation.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/SplineLoad.h"

namespace {
LoaderRegistration s_registration("Splines", &SplinesLoad::Create);
}  // namespace

ILoadable* SplinesLoad::Create() { return new SplinesLoad(); }

SplinesLoad::~SplinesLoad() {
  for (Animation* track : tracks_) delete track;
}

void SplinesLoad::Load(IData*, IElementLoad* element) { element->GetBool("loop", &loop_); }

void SplinesLoad::AddChild(IData* child) {
  auto* spline = dynamic_cast<SplineLoad*>(child);
  if (!spline) return;
  // A second call for the same spline finds its track already taken and adds nothing.
  if (Animation* track = spline->TakeTrack()) tracks_.push_back(track);
}

void SplinesLoad::End(IData*) {
  if (tracks_.empty()) return;
  std::map<std::string, std::uint32_t> indices;
  for (Animation* track : tracks_) {
    track->SetLoop(loop_ != 0);
    const char* name = track->GetTargetName();
    // A name already present keeps its number, so the size is the next free index: a, b, a, c give
    // 0, 1, 0, 2.
    indices.emplace(name ? name : "", static_cast<std::uint32_t>(indices.size()));
  }
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    const char* name = tracks_[i]->GetTargetName();
    tracks_[i]->SetTargetIndex(indices[name ? name : ""]);
    if (i > 0) tracks_[i - 1]->SetNext(tracks_[i]);
  }
  AnimationManager::Instance()->AddAnimation(tracks_.front());
  // The manager owns the chain now; tracks left here would be deleted by the destructor as well.
  tracks_.clear();
}
