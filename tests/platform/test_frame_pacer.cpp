// The pace of a window's frames on a clock the test moves: frames that do
// some work, then a swap that comes back at once (or, for a driver that
// waits, at the display's next refresh), then the pacer. What is compared
// is when each frame begins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FramePacer.h"

namespace {

constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kSecond = 1000 * kMs;

std::int64_t g_now = 0;
std::int64_t Now() { return g_now; }
void WaitUntil(std::int64_t t) {
  if (t > g_now) g_now = t;
}

struct Frames {
  bool paced = true;
  bool swapWaits = false;  // the driver took the swap interval
  bool driverWaits = false;  // and its swap does end at the next refresh
  int refreshHz = 60;  // what the display reports
  int frames = 40;
  std::int64_t work = 3 * kMs;
  int lateFrame = -1;  // this frame's work takes 40 ms
};

// When each frame began.
std::vector<std::int64_t> Starts(const Frames& r) {
  g_now = 5 * kSecond + 123;  // not on any period
  FramePacer pacer(&Now, &WaitUntil);
  pacer.Begin(r.paced, r.swapWaits);
  const int hz = r.refreshHz > 0 ? r.refreshHz : 60;
  std::vector<std::int64_t> starts;
  for (int i = 0; i < r.frames; ++i) {
    starts.push_back(g_now);
    g_now += i == r.lateFrame ? 40 * kMs : r.work;
    if (r.driverWaits) {
      const std::int64_t period = kSecond / hz;
      g_now = (g_now / period + 1) * period;
    }
    pacer.Presented(r.refreshHz);
  }
  return starts;
}

// The frames from `from` on begin on the grid of the display's periods that
// starts at `origin`, frame `from` one period after it: each at the very
// nanosecond the grid gives (the period's rounding reckoned afresh each
// time, so that it never adds up).
void ExpectOnTheGrid(const std::vector<std::int64_t>& starts, std::size_t from,
                     std::int64_t origin, int hz) {
  for (std::size_t i = from; i < starts.size(); ++i)
    EXPECT_EQ(starts[i] - origin, static_cast<std::int64_t>(i - from + 1) * kSecond / hz)
        << "frame " << i;
}

TEST(FramePacer, ASwapThatComesBackAtOnceIsSleptOutToTheDisplaysRefresh) {
  struct Case {
    const char* what;
    Frames run;
    int hz;  // the rate the frames keep
    std::size_t firstPaced;  // the first frame that waits
  } cases[] = {
      // Measured first: the frames after the quick ones keep the pace.
      {"swap interval taken, swap at once", {true, true}, 60, FramePacer::kQuickSwaps + 1},
      {"a display of 75 Hz", {true, true, false, 75}, 75, FramePacer::kQuickSwaps + 1},
      {"a display that reports no rate", {true, true, false, 0}, 60, FramePacer::kQuickSwaps + 1},
      // Refused: nothing to measure.
      {"swap interval refused", {true, false}, 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::int64_t> starts = Starts(c.run);
    // Back to back before; from then on the grid from the end of the last
    // frame that did not wait.
    for (std::size_t i = 1; i < c.firstPaced; ++i)
      EXPECT_EQ(starts[i] - starts[i - 1], c.run.work) << "frame " << i;
    ExpectOnTheGrid(starts, c.firstPaced, starts[c.firstPaced - 1] + c.run.work, c.hz);
  }
}

TEST(FramePacer, WithoutVsyncOrWithADriverThatWaitsThePacerNeverSleeps) {
  struct Case {
    const char* what;
    Frames run;
  } cases[] = {{"not paced", {false, true}}, {"not paced, no interval", {false, false}},
               {"the driver's swap waits", {true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::int64_t> starts = Starts(c.run);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      std::int64_t gap = c.run.work;
      if (c.run.driverWaits) {
        // To the refresh after the work, and not a moment more.
        const std::int64_t period = kSecond / 60;
        gap = (starts[i - 1] + c.run.work) / period * period + period - starts[i - 1];
      }
      EXPECT_EQ(starts[i] - starts[i - 1], gap) << "frame " << i;
    }
  }
}

TEST(FramePacer, ALateFrameStartsTheGridAgainRatherThanBunchingTheNext) {
  Frames r;
  r.swapWaits = false;
  r.lateFrame = 20;
  const std::vector<std::int64_t> starts = Starts(r);
  ExpectOnTheGrid(std::vector<std::int64_t>(starts.begin(), starts.begin() + 21), 1,
                  starts[0] + r.work, 60);
  // The frame after the late one begins when the late one ends, and the
  // ones after it keep the grid from there: none of them catches up.
  EXPECT_EQ(starts[21] - starts[20], 40 * kMs);
  ExpectOnTheGrid(starts, 22, starts[21], 60);
}

TEST(FramePacer, BeginForgetsWhatWasMeasured) {
  g_now = kSecond;
  FramePacer pacer(&Now, &WaitUntil);
  pacer.Begin(true, true);
  for (int i = 0; i <= FramePacer::kQuickSwaps; ++i) {
    g_now += kMs;
    pacer.Presented(60);
  }
  EXPECT_TRUE(pacer.Sleeping());
  pacer.Begin(true, true);
  EXPECT_FALSE(pacer.Sleeping());
  // One quick present short of the count, then a slow one: measured afresh.
  for (int i = 0; i < FramePacer::kQuickSwaps; ++i) {
    g_now += kMs;
    pacer.Presented(60);
  }
  g_now += 20 * kMs;
  pacer.Presented(60);
  EXPECT_FALSE(pacer.Sleeping());
  pacer.Begin(false, false);
  EXPECT_FALSE(pacer.Sleeping());
}

}  // namespace
