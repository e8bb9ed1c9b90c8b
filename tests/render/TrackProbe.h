// A node that writes down what animation tracks ask of it (colours, blends,
// layers, morphs, special values), for the motion tests, small helpers that
// build animations by hand, and a hand-stepped clock that plays them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/motion/Animation.h"
#include "render/motion/AnimationManager.h"
#include "render/scene/TransformNode.h"

namespace motiontest {

inline std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

struct TrackProbe : TransformNode {
  std::vector<std::string> calls;
  std::vector<std::string>* shared = nullptr;  // also written here when set
  std::uint32_t color = 0xFFFFFFFFu;

  explicit TrackProbe(const char* name = "") : TransformNode(name) {}
  ~TrackProbe() override {
    if (shared) shared->push_back(std::string("~") + GetName());
  }

  void Note(const std::string& what) {
    calls.push_back(what);
    if (shared) shared->push_back(std::string(GetName()) + ":" + what);
  }
  void SetColor(std::uint32_t argb, int mode) override {
    // What a model does with the modes: colour bytes, alpha, or both.
    if (mode == 0) color = (color & 0xFF000000u) | (argb & 0x00FFFFFFu);
    if (mode == 1) color = (color & 0x00FFFFFFu) | (argb & 0xFF000000u);
    if (mode == 2) color = argb;
    Note("color " + Hex(argb) + " " + std::to_string(mode));
  }
  std::uint32_t GetColor() const override { return color; }
  void SetBlend(std::uint32_t blend) override { Note("blend " + Hex(blend)); }
  void SetLayer(int layer, bool lowest, bool recursive) override {
    Note("layer " + std::to_string(layer) + (lowest ? " lowest" : "") + (recursive ? " recursive" : ""));
  }
  void BeginMorph(int count) override { Note("begin " + std::to_string(count)); }
  void SetMorphPoint(int index, const math::vector2& v) override {
    char text[64];
    std::snprintf(text, sizeof text, "point %d %g %g", index, v.x, v.y);
    Note(text);
  }
  void EndMorph() override { Note("end"); }
  void Special(int kind, const void* value) override {
    char text[64];
    std::snprintf(text, sizeof text, "special %d %g", kind, *static_cast<const float*>(value));
    Note(text);
  }

  // Calls that begin with the text.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
};

// Links the tracks in order (the first owns the rest), gives them their
// target indices by name as the spline loader does, and registers them.
inline std::int32_t Register(std::vector<Animation*> tracks, const char* name = "anim",
                             bool loop = false) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string target = tracks[i]->GetTargetName() ? tracks[i]->GetTargetName() : "";
    std::uint32_t index = 0;
    while (index < names.size() && names[index] != target) ++index;
    if (index == names.size()) names.push_back(target);
    tracks[i]->SetTargetIndex(index);
    tracks[i]->SetLoop(loop);
    if (i == 0) tracks[i]->SetName(name);
    if (i > 0) tracks[i - 1]->SetNext(tracks[i]);
  }
  return AnimationManager::Instance()->AddAnimation(tracks.front());
}

// The timer on a hand-stepped clock of 1024 ticks a second, so that steps of
// 64 ticks are 1/16 s exactly; the real clock is back when it goes.
class SteppedClock {
 public:
  static constexpr int kStep = 64;

  SteppedClock() {
    ticks_ = 1000;
    platformtest::SetClock(&Ticks, 1024);
  }
  ~SteppedClock() { platformtest::SetClock(nullptr, 0); }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

  // The timer moves on by that many ticks.
  void Tick(int ticks = kStep) {
    ticks_ += ticks;
    Timer::Instance()->Update();
  }
  // Steps until the timer's smoothing has settled on 1/16 s.
  void Settle() {
    for (int i = 0; i < 40; ++i) Tick();
  }
  // One frame: the timer moves on, then the animation manager runs. The
  // smoothed delta that both used is returned.
  float Frame(int ticks = kStep) {
    Tick(ticks);
    AnimationManager::Instance()->Update();
    return Timer::Instance()->GetDelta();
  }

 private:
  static std::int64_t Ticks() { return ticks_; }
  static inline std::int64_t ticks_ = 0;
};

}  // namespace motiontest
