/*
 * Derives frame times from the performance counter. Update stores a capped raw delta and a
 * smoothed one, and the getters return those until the next Update. The previous count and the
 * frozen flag are shared by all Timer objects, while Stopwatch keeps its own start count.
 */
#include "framework/Timer.h"

#include "platform/Win32.h"

namespace {
std::int64_t g_previous = 0;
bool g_frozen = false;

double CounterFrequency() {
  std::int64_t f = 0;
  QueryPerformanceFrequency(&f);
  // The fallback of 1 keeps the later divisions from dividing by zero.
  return f > 0 ? static_cast<double>(f) : 1.0;
}

// Read once before the entry function runs; re-read at each start so a
// replaced counter (tests) is honoured.
double g_stopwatchFrequency = CounterFrequency();
}  // namespace

Timer::Timer() {
  frequency_ = CounterFrequency();
  QueryPerformanceCounter(&g_previous);
  // Seeds the average so that the first frames are not smoothed against zeros.
  for (double& h : history_) h = 0.01;
}

Timer::~Timer() = default;

void Timer::Update() {
  std::int64_t now = 0;
  QueryPerformanceCounter(&now);
  raw_ = static_cast<double>(now - g_previous) / frequency_;
  g_previous = now;
  // A stall of half a second therefore counts as 0.08 s.
  if (raw_ > 0.08) raw_ = 0.08;
  history_[index_] = raw_;
  if (++index_ == 20) index_ = 0;
  double sum = 0;
  for (double h : history_) sum += h;
  // With a history of 0.01 and a new raw delta of 0.03, the average is 0.011 and the result
  // 0.0205.
  smoothed_ = 0.5 * (sum / 20.0) + 0.5 * raw_;
  blink_ += static_cast<float>(smoothed_);
  if (blink_ >= 1.0f) blink_ = 0;
  // Comes after the blink step, so blinking goes on while frozen.
  if (g_frozen) smoothed_ = 0;
}

float Timer::GetDelta() const { return static_cast<float>(smoothed_); }
float Timer::GetRawDelta() const { return static_cast<float>(raw_); }
float Timer::GetDeltaIfRunning() const { return paused_ ? 0.0f : static_cast<float>(smoothed_); }
float Timer::GetRawDeltaIfRunning() const { return paused_ ? 0.0f : static_cast<float>(raw_); }
int Timer::AcquireChannel(int) { return 0; }
float Timer::GetChannelDelta(int channel) const { return channel == 0 ? GetDelta() : 0.0f; }
bool Timer::IsBlinkOn() const { return blink_ <= 0.5f; }
void Timer::SetFrozen(bool frozen) { g_frozen = frozen; }

void Stopwatch::Start() {
  g_stopwatchFrequency = CounterFrequency();
  QueryPerformanceCounter(&start_);
}

double Stopwatch::GetElapsed() const {
  std::int64_t now = 0;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now - start_) / g_stopwatchFrequency;
}
