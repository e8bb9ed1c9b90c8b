// The program's idle main menu as a player's machine meets it: the real
// program on its shipped data, in a window of a virtual X display (Xvfb)
// when there is one, else headless, for 10 s, with Mesa's software GL. Three
// runs, one after the other in each iteration:
// - unpaced (the vsync option off): frames stepped by the test channel,
//   many to a line, which the program presents back to back (swap interval
//   0, no sleep), as it does without the vsync option. The program has no
//   switch a player could use for it, and none is made for this: the
//   channel's stepping already presents that way.
// - paced (the vsync option on, as the game sets it): the channel told
//   "free", after which the program runs on by itself as without the
//   channel, its presents waiting for the display.
// - stepped, idle between: frames stepped one a line, each line on a grid
//   of refresh periods kept by this program, so the program presents back
//   to back but is idle for the rest of each period, as a paced program is.
//   It tells what a frame that follows an idle wait costs when the pacer
//   plays no part in it: a software rasteriser's threads wake from sleep
//   with cold caches, and that costs the same whoever made them sleep.
// Measured: frames presented a second, and CPU seconds a second of the
// whole process (every thread: the rasteriser draws on threads of its
// own). Goals: the paced rate within 10 % of the display's refresh (60 Hz
// when it reports none), and no more CPU a frame paced than unpaced, so the
// CPU a second falls by the ratio of the frame rates; no more CPU a frame
// paced than stepped with the same idle waits, so the pacer's own work
// costs nothing; and the paced CPU under 1.5 cores. Every run keeps the
// channel's clock (1/60 s a frame), so the menu shows the same frames in
// each. Medians of three iterations.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Summary.h"
#include "platform/D3D8.h"
#include "platform/FramePacer.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/XServer.h"
#include "tests/support/TestEnv.h"

namespace testenv {
void InitScratch();
}

namespace {

constexpr double kSeconds = 10;
// Frames stepped to one line of the unpaced run: the channel's round trip
// then weighs next to nothing.
constexpr int kStride = 30;

std::vector<std::string> g_display;  // the program's display variables
int g_refreshHz = FramePacer::kDefaultRefreshHz;

// CPU seconds of every thread of the process so far: user and system time
// from its /proc entry; -1 when it cannot be read.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The fields after the command's name, which may hold spaces, in brackets.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double user = -1, system = -1;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  if (user < 0 || system < 0) return -1;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Figures {
  double framesPerSecond = -1;
  double cpuPerSecond = -1;
};

enum class Run { kUnpaced, kPaced, kSteppedIdle };

// The program started, its logo skipped by a click, at rest on its main
// menu; then the run measured. Failures leave the figures at -1.
Figures IdleMenu(Run run) {
  Figures f;
  std::vector<std::string> env = g_display;
  env.push_back("XDG_DOCUMENTS_DIR=" + e2e::FreshDocuments("docs"));
  e2e::Program p;
  if (!p.Start(e2e::MakeProgramFolder(e2e::BuiltProgramFolder()) + "/kestrune", env) ||
      p.FirstFrame() < 0)
    return f;
  // Half way into the logo's fade-in, where it takes a click.
  if (p.Step(30) < 0) return f;
  p.Ask("move 512 384");
  p.Step(3);
  p.Ask("click 0");
  if (!p.StepUntil([&] { return e2e::ReadyTop(p) == "MainMenu"; }, 3000, 10)) return f;
  // The menu's fade-in over.
  if (p.Step(120) < 0) return f;

  const long firstFrame = p.Frame();
  const double cpu0 = ProcessCpu(p.Pid());
  const double wall0 = benchsummary::WallSeconds();
  if (run == Run::kPaced) {
    if (p.Ask("free") != "ok") return f;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    if (p.Step(1) < 0) return f;
  } else if (run == Run::kUnpaced) {
    while (benchsummary::WallSeconds() - wall0 < kSeconds)
      if (p.Step(kStride) < 0) return f;
  } else {
    // The same grid as the pacer's: whole periods from the start, a late
    // frame starting it again.
    const auto period = std::chrono::nanoseconds(1000000000 / g_refreshHz);
    auto next = std::chrono::steady_clock::now();
    while (benchsummary::WallSeconds() - wall0 < kSeconds) {
      if (p.Step(1) < 0) return f;
      next += period;
      const auto now = std::chrono::steady_clock::now();
      if (now >= next)
        next = now;
      else
        std::this_thread::sleep_until(next);
    }
  }
  const double wall = benchsummary::WallSeconds() - wall0;
  const double cpu1 = ProcessCpu(p.Pid());
  f.framesPerSecond = static_cast<double>(p.Frame() - firstFrame) / wall;
  if (cpu0 >= 0 && cpu1 >= 0) f.cpuPerSecond = (cpu1 - cpu0) / wall;
  p.Terminate();
  return f;
}

void BM_IdleMenu(benchmark::State& state) {
  std::vector<double> fpsOff, fpsOn, fpsIdle, cpuOff, cpuOn, cpuIdle;
  for (auto _ : state) {
    const Figures off = IdleMenu(Run::kUnpaced);
    const Figures on = IdleMenu(Run::kPaced);
    const Figures idle = IdleMenu(Run::kSteppedIdle);
    for (const Figures& figures : {off, on, idle}) {
      if (figures.framesPerSecond <= 0 || figures.cpuPerSecond < 0) {
        state.SkipWithError("the program did not reach its main menu, or could not be measured");
        return;
      }
    }
    fpsOff.push_back(off.framesPerSecond);
    fpsOn.push_back(on.framesPerSecond);
    fpsIdle.push_back(idle.framesPerSecond);
    cpuOff.push_back(off.cpuPerSecond);
    cpuOn.push_back(on.cpuPerSecond);
    cpuIdle.push_back(idle.cpuPerSecond);
    state.SetIterationTime(3 * kSeconds);
  }
  state.counters["fps_unpaced"] = benchsummary::Median(fpsOff);
  state.counters["fps_paced"] = benchsummary::Median(fpsOn);
  state.counters["fps_stepped_idle"] = benchsummary::Median(fpsIdle);
  state.counters["cores_unpaced"] = benchsummary::Median(cpuOff);
  state.counters["cores_paced"] = benchsummary::Median(cpuOn);
  state.counters["cores_stepped_idle"] = benchsummary::Median(cpuIdle);
  state.counters["refresh_hz"] = g_refreshHz;
}
BENCHMARK(BM_IdleMenu)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// The display's refresh as the program reads it: the desktop's mode.
int RefreshRate() {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return FramePacer::kDefaultRefreshHz;
  D3DDISPLAYMODE mode{};
  const bool ok = d3d->GetAdapterDisplayMode(0, &mode) == D3D_OK && mode.RefreshRate > 0;
  d3d->Release();
  return ok ? static_cast<int>(mode.RefreshRate) : FramePacer::kDefaultRefreshHz;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testenv::InitScratch();
  e2e::XServer x(1024, 768);
  if (x.Running()) {
    g_display = {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11"};
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::printf("on the virtual X display %s\n", x.Display().c_str());
  } else {
    std::printf("headless (%s)\n", x.Why().c_str());
  }
  g_refreshHz = RefreshRate();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsummary::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string name = "BM_IdleMenu";
  const double fpsOff = reporter.Counter(name, "fps_unpaced");
  const double fpsOn = reporter.Counter(name, "fps_paced");
  const double cpuOff = reporter.Counter(name, "cores_unpaced");
  const double cpuOn = reporter.Counter(name, "cores_paced");
  const double fpsIdle = reporter.Counter(name, "fps_stepped_idle");
  const double cpuIdle = reporter.Counter(name, "cores_stepped_idle");
  const double hz = g_refreshHz;
  using benchsummary::Goal;
  benchsummary::Row("idle menu, frames a second, unpaced, against the refresh", fpsOff, hz,
                    "/s", 1.0, Goal::kAtLeast);
  benchsummary::Row("idle menu, frames a second, paced, against the refresh (low)", fpsOn, hz,
                    "/s", 0.9, Goal::kAtLeast);
  benchsummary::Row("idle menu, frames a second, paced, against the refresh (high)", fpsOn, hz,
                    "/s", 1.1, Goal::kAtMost);
  if (fpsOff > 0) {
    // No more CPU a frame paced: the CPU a second at most the unpaced one
    // times the ratio of the frame rates.
    benchsummary::Row("idle menu, CPU seconds a second, paced against unpaced", cpuOn, cpuOff,
                      "cores", fpsOn / fpsOff, Goal::kAtMost);
    benchsummary::Row("idle menu, CPU a frame, paced against unpaced", 1e3 * cpuOn / fpsOn,
                      1e3 * cpuOff / fpsOff, "ms", 1.0, Goal::kAtMost);
  }
  if (fpsIdle > 0 && fpsOn > 0)
    benchsummary::Row("idle menu, CPU a frame, paced against stepped with idle waits",
                      1e3 * cpuOn / fpsOn, 1e3 * cpuIdle / fpsIdle, "ms", 1.0, Goal::kAtMost);
  benchsummary::Row("idle menu, CPU seconds a second, paced, against 1.5 cores", cpuOn, 1.5,
                    "cores", 1.0, Goal::kAtMost);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
