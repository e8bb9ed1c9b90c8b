// The frame timer and a stopwatch on the high-resolution counter.
#pragma once

#include <cstdint>

#include "framework/Singleton.h"

// Update must run once per frame, as the getters measure nothing themselves. Pausing affects only
// the IfRunning getters.
class Timer : public Singleton<Timer> {
 public:
  Timer();
  ~Timer() override;

  void Update();
  float GetDelta() const;
  float GetRawDelta() const;
  float GetDeltaIfRunning() const;
  float GetRawDeltaIfRunning() const;
  int AcquireChannel(int request);
  float GetChannelDelta(int channel) const;
  bool IsBlinkOn() const;
  void SetPaused(bool paused) { paused_ = paused ? 1 : 0; }
  void SetTime(double t) { time_ = t; }
  float GetTime() const { return static_cast<float>(time_); }
  static void SetFrozen(bool frozen);

  float GetBlinkPhase() const { return blink_; }

 private:
  std::uint8_t paused_ = 0;
  // Changed only through SetTime; Update does not advance it.
  double time_ = 0;
  double raw_ = 0;
  double smoothed_ = 0;
  double frequency_ = 1;
  // Ring of the last 20 capped raw deltas; index_ is the slot written next.
  double history_[20];
  int index_ = 0;
  float blink_ = 0;
};

// Call Start before GetElapsed, which can then be read repeatedly without stopping the
// measurement.
class Stopwatch {
 public:
  void Start();
  double GetElapsed() const;

 private:
  std::int64_t start_ = 0;
};
