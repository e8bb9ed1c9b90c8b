// The whole game's costs as a player meets them, against the goals set for
// them (there is no peer program to race):
// - start-up: from exec of the real program to its first presented frame
//   of the main menu (the logo skipped by a click as soon as it shows), on
//   the shipped data, loose and packed (kp.dat), with Mesa's software GL;
//   goal under one second. The program is driven through its test channel
//   (platform/TestControl.h), which costs a round trip a frame, and runs on
//   the channel's clock: a fade takes its frames (1/60 s of that clock
//   each) however long a frame takes here, so the figure is the work of
//   those frames, not the fades' own time a player waits through.
// - a 7 x 7 puzzle level in play (a chip dragged to and fro every frame):
//   the main thread's CPU time of one whole frame (update, draw, present),
//   on the recording device and on GL; goal under 2 ms on the recording
//   device. Each device runs in a process of its own (the engine's
//   singletons live once a process), which this program starts.
// Medians of repeated runs.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "framework/Application.h"
#include "framework/Documents.h"
#include "framework/Singleton.h"
#include "game/kesApplication.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "gui/PanelManager.h"
#include "platform/D3D8Test.h"
#include "platform/TestHooks.h"
#include "render/device/Gfx.h"
#include "tests/e2e/Program.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace testenv {
void InitScratch();
}

namespace {

namespace fs = std::filesystem;

// --- start-up ---------------------------------------------------------------------------

std::string g_looseFolder, g_packedFolder;

void PrepareFolders() {
  if (!g_looseFolder.empty()) return;
  g_looseFolder = e2e::MakeProgramFolder(e2e::BuiltProgramFolder());
  g_packedFolder = testenv::MakeTempDir("packed");
  std::error_code ec;
  fs::copy(g_looseFolder + "/Resources", g_packedFolder + "/Resources",
           fs::copy_options::recursive, ec);
  testenv::RunTool({KES_PACK_TOOL, g_looseFolder, g_packedFolder + "/kp.dat", "--skip", "kestrune",
           "--skip", "Resources"});
  fs::create_hard_link(testenv::ExePath(), g_packedFolder + "/kestrune", ec);
}

// Seconds from exec to the first frame that shows the main menu; -1 when
// it never came.
double StartToMenu(const std::string& folder) {
  const std::string docs = e2e::FreshDocuments("docs");
  e2e::Program p;
  const double start = benchsummary::WallSeconds();
  if (!p.Start(folder + "/kestrune", {"XDG_DOCUMENTS_DIR=" + docs})) return -1;
  if (p.FirstFrame() < 0) return -1;
  p.Ask("move 512 384");
  p.Step(1);
  p.Ask("press 0");
  p.Step(1);
  p.Ask("release 0");
  for (int frame = 0; frame < 2000; ++frame) {
    if (p.Step(1) < 0) return -1;
    const double shown = benchsummary::WallSeconds();
    for (const std::string& pane : e2e::Panes(p))
      if (pane.rfind("MainMenu", 0) == 0) return shown - start;
  }
  return -1;
}

void BM_StartToMenu(benchmark::State& state) {
  PrepareFolders();
  const std::string& folder = state.range(0) ? g_packedFolder : g_looseFolder;
  StartToMenu(folder);  // the first start fills the system's caches
  std::vector<double> seconds;
  for (auto _ : state) {
    const double s = StartToMenu(folder);
    if (s < 0) {
      state.SkipWithError("the program did not reach its main menu");
      return;
    }
    seconds.push_back(s);
    state.SetIterationTime(s);
  }
  state.counters["menu_ms"] = 1e3 * benchsummary::Median(seconds);
}
BENCHMARK(BM_StartToMenu)
    ->ArgName("packed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// --- a level's frame ------------------------------------------------------------------

// 49 four-value chips under the plus card, shuffled by its seed.
std::string SevenBySeven() {
  std::string xml = R"(<?xml version="1.0"?>
<Level type="PUZZLE" x="7" y="7" num="4" size="3">
  <Seed val="4" seed_turns="40" time_turns="0" orients="0123"/>
  <Array>)";
  for (int r = 0; r < 7; ++r) xml += "<Row val=\"4444444\"/>";
  xml += "</Array><Activity>";
  for (int r = 0; r < 7; ++r) xml += "<Row val=\"#######\"/>";
  xml += "</Activity>";
  for (int o = 0; o < 4; ++o) {
    const std::string v = std::to_string(o);
    xml += "<Card val=\"" + v + "\" x=\"3\" y=\"3\"><Row val=\"." + v + ".\"/><Row val=\"" + v +
           "X" + v + "\"/><Row val=\"." + v + ".\"/></Card>";
  }
  for (int o = 0; o < 4; ++o)
    xml += "<Policy val=\"" + std::to_string(o) +
           "\" num=\"4\"><Act id=\"1\"/><Act id=\"2\"/><Act id=\"3\"/><Act id=\"0\"/></Policy>";
  xml += R"(<Position x="512" y="398"/><LevelText val="Seven by seven."/></Level>)";
  return xml;
}

Gfx* CreateRenderer() { return Gfx::Instance(); }

void Frame(Application* app) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  app->RunStep();
}

// The game started in a copy of its folder, with the 7 x 7 level in the
// place of level 7, and opened at it; null when it did not get there.
kesApplication* StartLevel(bool recorder) {
  const std::string folder = e2e::MakeProgramFolder(e2e::BuiltProgramFolder());
  testenv::WriteFile(folder + "/level007.xml", SevenBySeven());
  const std::string docs = e2e::FreshDocuments("docs");
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  if (chdir(folder.c_str()) != 0) return nullptr;
  g_MakerFolder = "ZELT";
  static std::shared_ptr<d3dtest::Recorder> rec;
  if (recorder) {
    rec = d3dtest::InstallRecorder();
    rec->keepCalls = false;
    rec->captureDraws = false;
  }
  Singleton<kesApplication>::Create();
  kesApplication* app = kesApplication::Instance();
  if (!app->Initialize(g_AppTitle, &CreateRenderer, nullptr)) return nullptr;
  // The logo skipped by a click, as a player skips it (again, until it
  // goes: the first frames of a logo may not take one), then the loading.
  const double end = benchsummary::WallSeconds() + 60;
  platformtest::MouseMove(app->GetWindow(), 512, 384);
  for (int i = 0; !PanelManager::Instance()->FindPanel("MainMenu"); ++i) {
    if (benchsummary::WallSeconds() > end) return nullptr;
    if (i % 20 == 0 && PanelManager::Instance()->GetStack().empty())
      platformtest::MouseButton(app->GetWindow(), 0, true);
    if (i % 20 == 1) platformtest::MouseButton(app->GetWindow(), 0, false);
    Frame(app);
  }
  g_LevelNumber = 7;
  PanelManager::Instance()->NewPanel("Gameplay", nullptr);
  for (int i = 0; i < 3000 && !(app->GetCurrentLevel() && !IsGlobalPaused()); ++i) Frame(app);
  for (int i = 0; i < 120; ++i) Frame(app);
  if (!app->GetCurrentLevel())
    std::fprintf(stderr, "the level did not open; the log:\n%s\n", e2e::LogText(docs).c_str());
  return app->GetCurrentLevel() ? app : nullptr;
}

void BM_LevelFrame(benchmark::State& state) {
  static kesApplication* app = StartLevel(state.range(0) != 0);
  if (!app) {
    state.SkipWithError("the 7 x 7 level did not open");
    return;
  }
  kesLevel* level = app->GetCurrentLevel();
  kesChip* chip = level->ChipAt(3, 3);
  const math::vector2 at = chip->GetWorldPosition();
  const HWND w = app->GetWindow();
  // The middle chip held and moved to and fro, less than half a cell, so
  // it plays its drag frames every frame and the cards turn nothing.
  platformtest::MouseMove(w, static_cast<int>(at.x), static_cast<int>(at.y));
  Frame(app);
  platformtest::MouseButton(w, 0, true);
  Frame(app);
  int frame = 0;
  std::vector<double> cpu, wall;
  for (auto _ : state) {
    const int dx = static_cast<int>(std::lround(12.0 * std::sin(0.2 * frame++)));
    platformtest::MouseMove(w, static_cast<int>(at.x) + dx, static_cast<int>(at.y));
    const double c0 = benchsummary::ThreadSeconds(), w0 = benchsummary::WallSeconds();
    Frame(app);
    cpu.push_back(benchsummary::ThreadSeconds() - c0);
    wall.push_back(benchsummary::WallSeconds() - w0);
  }
  platformtest::MouseButton(w, 0, false);
  Frame(app);
  state.counters["cpu_ms"] = 1e3 * benchsummary::Median(cpu);
  state.counters["wall_ms"] = 1e3 * benchsummary::Median(wall);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testenv::InitScratch();
  // The level's timed frames run back to back, waiting for no display (the
  // start-up's are stepped by the test channel, which never waits either).
  platformtest::SetFramePacing(false);
  // "--level-device=recorder|gl": this process measures the level's frame
  // on that device only, and prints its row.
  std::string device;
  for (int i = 1; i < argc; ++i)
    if (!std::strncmp(argv[i], "--level-device=", 15)) {
      device = argv[i] + 15;
      for (int j = i; j < argc - 1; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  if (!device.empty())
    benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)
        ->Arg(device == "recorder" ? 1 : 0)
        ->Iterations(300)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsummary::Reporter reporter;
  if (!device.empty()) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string name = std::string("BM_LevelFrame/") + (device == "recorder" ? "1" : "0");
    const double cpu = reporter.Counter(name, "cpu_ms");
    if (device == "recorder")
      benchsummary::Row("7x7 level frame, CPU, recording device", cpu, 2.0, "ms", 1.0,
                        benchsummary::Goal::kAtMost);
    else
      // No goal is set for GL: the row shows the figure against the
      // recording device's limit.
      benchsummary::Row("7x7 level frame, CPU, GL (software)", cpu, 2.0, "ms", 1.0,
                        benchsummary::Goal::kAtMost);
    std::fflush(stdout);
    // The engine's singletons go with the process.
    _exit(0);
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchsummary::Row("start to main menu, loose", reporter.Counter("BM_StartToMenu/packed:0", "menu_ms"),
                    1000.0, "ms", 1.0, benchsummary::Goal::kAtMost);
  benchsummary::Row("start to main menu, kp.dat", reporter.Counter("BM_StartToMenu/packed:1", "menu_ms"),
                    1000.0, "ms", 1.0, benchsummary::Goal::kAtMost);
  std::fflush(stdout);
  for (const char* d : {"recorder", "gl"}) {
    std::string self = argv[0], flag = std::string("--level-device=") + d,
                filter = "--benchmark_filter=BM_LevelFrame";
    char* args[] = {self.data(), flag.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args, environ) == 0) waitpid(pid, nullptr, 0);
  }
  benchmark::Shutdown();
  return 0;
}
