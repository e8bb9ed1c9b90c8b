#include "platform/FramePacer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/TestControl.h"
#include "platform/TestHooks.h"

namespace {

constexpr std::int64_t kSecond = 1000000000;

std::int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepUntil(std::int64_t nanoseconds) {
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds)));
}

std::atomic<bool> g_pacingOn{true};

}  // namespace

FramePacer::FramePacer() : FramePacer(&SteadyNow, &SleepUntil) {}

FramePacer::FramePacer(Clock clock, WaitUntil wait) : clock_(clock), wait_(wait) {}

void FramePacer::Begin(bool paced, bool swapWaits) {
  paced_ = paced;
  sleeping_ = paced && !swapWaits;
  quickSwaps_ = 0;
  lastPresent_ = -1;
  origin_ = clock_();
  beats_ = 0;
  hz_ = 0;
}

void FramePacer::Presented(int refreshHz) {
  if (!paced_) return;
  const int hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
  const std::int64_t now = clock_();
  if (!sleeping_) {
    // The time from one present to the next is what a swap that waits
    // stretches, wherever in the frame the driver makes it wait.
    const double quick = kQuickShare * static_cast<double>(kSecond) / hz;
    if (lastPresent_ >= 0 && static_cast<double>(now - lastPresent_) < quick)
      ++quickSwaps_;
    else
      quickSwaps_ = 0;
    lastPresent_ = now;
    if (quickSwaps_ < kQuickSwaps) return;
    sleeping_ = true;
    hz_ = 0;
  }
  if (hz != hz_) {
    // The first sleep, or a display of another rate: the grid starts at
    // this frame.
    hz_ = hz;
    origin_ = now;
    beats_ = 0;
  }
  const std::int64_t next = origin_ + (beats_ + 1) * kSecond / hz_;
  if (now >= next) {
    // Late by a whole period or more: the next frame begins at once, and
    // the grid from it, rather than the frames after it catching up.
    origin_ = now;
    beats_ = 0;
    return;
  }
  wait_(next);
  // A whole second of beats is exactly a second: the origin moves on by it.
  if (++beats_ == hz_) {
    origin_ += kSecond;
    beats_ = 0;
  }
}

bool FramePacingAllowed() { return g_pacingOn.load() && !testcontrol::Steps(); }

void platformtest::SetFramePacing(bool on) { g_pacingOn.store(on); }
