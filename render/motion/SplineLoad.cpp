/*
 * Creates a track from a Spline element's type, lets its Point children fill it with keys and
 * finishes it for the enclosing Splines. Load has to run before the points, which reach the track
 * through GetTrack; End then sets its name, target and duration and offers this loader to the
 * parent, which calls TakeTrack. Until that call the track belongs to the loader.
 */
#include "render/motion/SplineLoad.h"

#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "framework/StringUtil.h"
#include "render/motion/AnimTypeTable.h"
#include "render/motion/Animation.h"
#include "render/motion/AnimationNameData.h"
#include "render/motion/SplineFile.h"
#include "render/motion/SplinesLoad.h"

namespace {
LoaderRegistration s_registration("Spline", &SplineLoad::Create);
}  // namespace

ILoadable* SplineLoad::Create() { return new SplineLoad(); }

SplineLoad::~SplineLoad() { delete track_; }

Animation* SplineLoad::TakeTrack() {
  Animation* track = track_;
  track_ = nullptr;
  return track;
}

float SplineLoad::ReadKeyTime(IData* parent, IElementLoad* element) {
  const char* frame = nullptr;
  element->GetString("f", &frame);
  const int number = AtoiSigned(frame);
  if (number >= 0) {
    if (auto* spline = dynamic_cast<SplineLoad*>(parent)) spline->SetFrameBased();
    return static_cast<float>(number);
  }
  float t = 0.0f;
  element->GetFloat("t", &t);
  return t;
}

void SplineLoad::Load(IData*, IElementLoad* element) {
  const auto* file = dynamic_cast<const AnimationNameData*>(element->GetDocument()->GetUserData());
  // Borrowed from the document's user data, which must still exist when End derives the track's
  // name from it.
  fileName_ = file ? file->GetName() : nullptr;
  frameBased_ = 0;
  element->GetInt("num", &num_);
  const char* name = nullptr;
  element->GetString("name", &name);
  targetName_ = name ? name : "";
  element->GetFloat("time", &time_);
  // A time of 0 is taken as 1, so the track is not given a zero duration.
  if (time_ == 0.0f) time_ = 1.0f;
  delete track_;
  track_ = nullptr;

  const char* type = nullptr;
  element->GetString("type", &type);
  if (const AnimTypeEntry* entry = FindAnimType(type))
    track_ = entry->create(element);
  else
    Out_log("can't create animation:%s", type ? type : "unknown");
}

void SplineLoad::End(IData* parent) {
  if (!track_) return;
  // The track gets this loader only if a key gave a frame number, because such key times are still
  // frame counts, not fractions.
  track_->End(frameBased_ ? this : nullptr);
  track_->SetName(AnimationBaseName(fileName_).c_str());
  track_->SetTargetName(targetName_.empty() ? nullptr : targetName_.c_str());
  track_->SetDuration(time_);
  // Outside a Splines element the track has nowhere to go and is deleted
  // with this loader.
  if (auto* splines = dynamic_cast<SplinesLoad*>(parent)) splines->AddChild(this);
}
