// screenshots: pictures of the game made by the game itself, headless.
//
//   kes_screenshots <program folder> <output folder> [--every] [--width N]
//
// Runs the whole game in this process on the data in the program's folder
// (the build's app/ folder, where the data tree lies beside kestrune), with
// a documents folder of its own that it removes at the end, and reads back
// the frames it presents. It writes "main_menu.png" (the menu once it has
// faded in) and "level.png" (a board in the middle of a drag), scaled to N
// pixels wide (512 unless asked). With --every it also writes the logo, the
// loading panel, the options, the question before quitting, a won level
// with the win panel, the pause panel and the menu after that win.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/kesApplication.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "gui/PanelManager.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "tools/datagen/Image.h"
#include "tools/datagen/PngFile.h"
#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"
#include "tools/screenshots/GameRun.h"

namespace {

using gamerun::GameRun;

// The level shown in play: a square board with cards.
constexpr int kShownLevel = 18;

class Shooter {
 public:
  Shooter(GameRun& run, std::string folder, int width)
      : run_(run), folder_(std::move(folder)), width_(width) {}

  // The next presented frame, scaled to the width (by whole boxes of
  // pixels when the scale allows it, else sampled), written as a PNG.
  bool Shoot(const char* name) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> frame = run_.Capture(&w, &h);
    if (frame.empty()) {
      std::fprintf(stderr, "screenshots: no frame for %s\n", name);
      return false;
    }
    const int outW = width_ > 0 && width_ < w ? width_ : w;
    const int outH = static_cast<int>(static_cast<long long>(h) * outW / w);
    datagen::Image picture(outW, outH);
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) {
        // The box of source pixels this one stands for, averaged.
        const int x0 = x * w / outW, x1 = std::max(x0 + 1, (x + 1) * w / outW);
        const int y0 = y * h / outH, y1 = std::max(y0 + 1, (y + 1) * h / outH);
        float r = 0, g = 0, b = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) {
            const std::uint32_t p = frame[static_cast<std::size_t>(sy) * w + sx];
            r += static_cast<float>((p >> 16) & 0xFF);
            g += static_cast<float>((p >> 8) & 0xFF);
            b += static_cast<float>(p & 0xFF);
          }
        const float n = 255.0f * static_cast<float>((x1 - x0) * (y1 - y0));
        picture.At(x, y) = datagen::Pixel{r / n, g / n, b / n, 1.0f};
      }
    const std::string path = folder_ + "/" + name + ".png";
    if (!datagen::WritePng(path, picture)) {
      std::fprintf(stderr, "screenshots: can't write %s\n", path.c_str());
      return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
  }

 private:
  GameRun& run_;
  std::string folder_;
  int width_;
};

// The fewest moves of the level's file, found as the level checker finds
// them; empty when there are none.
std::vector<levelcheck::Move> Solution(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "level%03i.xml", number);
  levelcheck::Level level;
  if (!levelcheck::ReadLevel(name, level)) return {};
  levelcheck::Build(level);
  levelcheck::Shuffle(level);
  const levelcheck::Solution s = levelcheck::Solve(level, 50000000);
  std::vector<levelcheck::Move> moves = s.path;
  // As cells: the game knows its chips by where they stand.
  for (levelcheck::Move& m : moves) {
    const levelcheck::Chip& c = level.chips[static_cast<std::size_t>(m.chip)];
    m.chip = c.y * level.width + c.x;
  }
  return moves;
}

// The panel once it is open and its fade-in is over, then its picture.
bool Shown(GameRun& run, Shooter& shots, const char* panel, const char* name) {
  if (!run.WaitForPanel(panel, 30.0f)) {
    std::fprintf(stderr, "screenshots: the panel %s did not open\n", panel);
    return false;
  }
  run.Step(GameRun::kFramesPerSecond / 2);
  return shots.Shoot(name);
}

bool StartLevel(GameRun& run, int number) {
  char button[8];
  std::snprintf(button, sizeof button, "b_%02i", number);
  // The first click selects the level, the second plays it.
  return run.ClickControl(button) && run.ClickControl(button) && run.WaitForPanel("Gameplay");
}

bool Every(GameRun& run, Shooter& shots) {
  // From the menu: the options, then the question before quitting.
  if (!run.ClickControl("options") || !Shown(run, shots, "Options", "options")) return false;
  run.PressKey(VK_ESCAPE);
  if (!run.WaitForPanel("MainMenu") || !run.ClickControl("exit") ||
      !Shown(run, shots, "ExitAsk", "exit_ask"))
    return false;
  run.ClickControl("no");
  if (!run.WaitForPanel("MainMenu")) return false;

  // Level 1 won by its solution; the win panel over it.
  if (!StartLevel(run, 1)) return false;
  const int width = GameRun::Level()->GetWidth();
  for (const levelcheck::Move& m : Solution(1))
    if (!run.TurnChip(m.chip % width, m.chip / width, m.orient)) return false;
  if (!Shown(run, shots, "Win", "win")) return false;

  // Play that would resume behind a window in the background waits: going
  // on to the next level there opens the pause panel over it.
  platformtest::Focus(run.App()->GetWindow(), false);
  run.Step(2);
  run.PressKey(VK_RETURN);
  if (!Shown(run, shots, "GlobalPause", "pause")) return false;
  platformtest::Focus(run.App()->GetWindow(), true);
  run.ClickControl("resume");
  if (!run.WaitForPanel("Gameplay")) return false;
  run.ClickControl("menu");
  return Shown(run, shots, "MainMenu", "menu_after_a_win");
}

int Run(const std::string& program, const std::string& out, bool every, int width,
        const std::string& documents) {
  GameRun run(program, documents);
  Shooter shots(run, out, width);
  if (!run.Start()) {
    std::fprintf(stderr, "screenshots: %s\n", run.Error().c_str());
    return 1;
  }
  // The logo holds after its fade-in; the loading panel fills.
  run.Step(GameRun::kFramesPerSecond * 2);
  if (every && !shots.Shoot("logo")) return 1;
  // The loading panel, open or already closing: on the tool's clock the
  // pictures load within one frame, and the panel fades out with its bar full.
  if (!run.StepUntil([] { return !PanelManager::Instance()->GetPanels("Loading").empty(); },
                     20.0f))
    return 1;
  if (every) {
    run.Step(3);
    if (!shots.Shoot("loading")) return 1;
  }
  if (!Shown(run, shots, "MainMenu", "main_menu")) return 1;
  if (every && !Every(run, shots)) return 1;

  // A board in play: the value counts on (the hints button's second
  // mode), one chip halfway through its turn under the pointer, its card's
  // chips turning with it.
  if (!StartLevel(run, kShownLevel)) return 1;
  run.ClickControl("type_btn");
  kesLevel* level = GameRun::Level();
  const math::vector2 at = level->ChipAt(1, 1)->GetWorldPosition();
  run.PointAt(at);
  platformtest::MouseButton(run.App()->GetWindow(), 0, true);
  run.Step(2);
  platformtest::MouseMove(run.App()->GetWindow(), static_cast<int>(at.x) + 22,
                          static_cast<int>(at.y));
  run.Step(2);
  return shots.Shoot("level") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool every = false;
  int width = 512;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--every"))
      every = true;
    else if (!std::strcmp(argv[i], "--width") && i + 1 < argc)
      width = std::atoi(argv[++i]);
    else
      folders.push_back(argv[i]);
  }
  if (folders.size() != 2) {
    std::fprintf(stderr, "usage: %s <program folder> <output folder> [--every] [--width N]\n",
                 argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string out = fs::absolute(folders[1], ec).string();
  fs::create_directories(out, ec);
  // A home of its own, so that no profile, log or shader cache of the
  // user's is touched.
  char home[] = "/tmp/kes_screenshots.XXXXXX";
  if (!mkdtemp(home)) {
    std::perror("screenshots: mkdtemp");
    return 1;
  }
  const std::string cache = std::string(home) + "/cache";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int result = Run(folders[0], out, every, width, std::string(home) + "/Documents");
  fs::remove_all(home, ec);
  return result;
}
