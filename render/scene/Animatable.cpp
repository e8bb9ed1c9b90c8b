/*
 * Runs a countdown from which progress is computed, and keeps state blocks in a list keyed by the
 * animation's address. SetDuration, Rewind and SetElapsed place the clock, and AdvanceClock reads
 * it and then moves it on.
 */
#include "render/scene/Animatable.h"

#include <algorithm>

#include "framework/Timer.h"

Animatable::Animatable() = default;
Animatable::~Animatable() = default;

void Animatable::SetDuration(float t) {
  timeLeft_ = t;
  totalTime_ = t;
}

void Animatable::Rewind() { timeLeft_ = totalTime_; }

void Animatable::SetElapsed(float t) { timeLeft_ = totalTime_ - t; }

float Animatable::AdvanceClock() {
  // An animation played for 0 seconds would otherwise report 0 / 0 and be
  // applied at a NaN progress instead of ending.
  const float progress = totalTime_ > 0.0f ? (totalTime_ - timeLeft_) / totalTime_ : 1.0f;
  // Taken off after the progress is computed, so the first call after SetDuration reports 0. The
  // time left may go below zero: total 2 with -0.5 left reports 1.25.
  timeLeft_ -= Timer::Instance()->GetChannelDelta(static_cast<int>(channel_));
  return progress;
}

void Animatable::SetTimerChannel(std::uint32_t request) {
  channel_ = static_cast<std::uint32_t>(Timer::Instance()->AcquireChannel(static_cast<int>(request)));
}

float Animatable::GetClock(float*& left) {
  left = &timeLeft_;
  return totalTime_;
}

void* Animatable::AllocAnimState(Animation* animation, std::size_t size) {
  // Freeing first keeps one block per key. The bytes have their own allocation, so earlier
  // pointers survive when states_ grows.
  FreeAnimState(animation);
  states_.push_back(StateBlock{animation, std::unique_ptr<unsigned char[]>(new unsigned char[size]())});
  return states_.back().bytes.get();
}

void* Animatable::GetAnimState(Animation* animation) const {
  for (const StateBlock& s : states_)
    if (s.key == animation) return s.bytes.get();
  return nullptr;
}

void Animatable::FreeAnimState(Animation* animation) {
  auto it = std::find_if(states_.begin(), states_.end(),
                         [animation](const StateBlock& s) { return s.key == animation; });
  if (it != states_.end()) states_.erase(it);
}
