// One Spline element: one track of the kind its "type" names, with its keys
// from the Point children, named after the file and handed to the enclosing
// Splines when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ILoadable.h"

class Animation;

class SplineLoad : public ILoadable {
 public:
  static ILoadable* Create();
  // A track not handed on (no Splines around it, or the walk stopped) is
  // deleted with the loader.
  ~SplineLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;

  // Null when the type made none.
  Animation* GetTrack() const { return track_; }
  // Gives up the track to whoever takes it.
  Animation* TakeTrack();
  std::int32_t GetNum() const { return num_; }
  float GetTime() const { return time_; }
  void SetFrameBased() { frameBased_ = 1; }
  bool IsFrameBased() const { return frameBased_ != 0; }

  // A key's time: a frame number in "f" (0 or more, which makes the parent
  // spline frame-based), otherwise the fraction "t".
  static float ReadKeyTime(IData* parent, IElementLoad* element);

 private:
  std::int32_t num_ = 0;
  std::string targetName_;
  float time_ = 1.0f;
  Animation* track_ = nullptr;
  std::uint8_t frameBased_ = 0;
  const char* fileName_ = nullptr;
};
