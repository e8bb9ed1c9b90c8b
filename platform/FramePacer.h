// The pace of a window's presents when they are to wait for the display: the
// driver's swap interval where its swap does wait, and where the swap comes
// back at once all the same (software GL, a virtual display), a sleep to the
// next refresh on the monotonic clock. The sleeps keep to a grid of whole
// refresh periods, so frames neither drift nor bunch; a frame that runs
// late starts the grid again from where it ended.
#pragma once

#include <cstdint>

class FramePacer {
 public:
  // Monotonic nanoseconds, and a wait until such a time.
  using Clock = std::int64_t (*)();
  using WaitUntil = void (*)(std::int64_t nanoseconds);

  // Presents this many times in a row closer together than kQuickShare of a
  // refresh period show a swap that does not wait: a driver that does wait
  // may let a frame or two through early while it fills its queue, never
  // this many.
  static constexpr int kQuickSwaps = 8;
  static constexpr double kQuickShare = 0.75;
  // What a display that reports no refresh rate is taken to refresh at.
  static constexpr int kDefaultRefreshHz = 60;

  // On the steady clock, sleeping in this thread.
  FramePacer();
  FramePacer(Clock clock, WaitUntil wait);

  // From the next present on: whether presents wait for the display at all
  // (false: back to back), and whether the driver took a swap interval that
  // should make its swap wait (false: the pacer waits from the first
  // present). What was measured before is forgotten.
  void Begin(bool paced, bool swapWaits);
  // Right after each swap, with the refresh rate of the window's display
  // (0 or less when it reports none). Returns when the next frame may begin.
  void Presented(int refreshHz);
  // Whether the pacer sleeps out the refresh periods itself.
  bool Sleeping() const { return sleeping_; }

 private:
  Clock clock_;
  WaitUntil wait_;
  bool paced_ = false;
  bool sleeping_ = false;
  int quickSwaps_ = 0;
  std::int64_t lastPresent_ = -1;  // -1: none since Begin
  // The grid: frame `beats_` after `origin_` may begin at origin_ plus that
  // many periods of `hz_`, reckoned afresh each time so that no rounding
  // of a period adds up.
  std::int64_t origin_ = 0;
  std::int64_t beats_ = 0;
  int hz_ = 0;
};

// Whether a window's presents may wait for the display: not while the test
// channel steps the frames (they run on its clock), nor while a test or a
// benchmark has turned pacing off (platformtest::SetFramePacing).
bool FramePacingAllowed();
