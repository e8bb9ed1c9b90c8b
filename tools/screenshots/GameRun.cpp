#include "tools/screenshots/GameRun.h"

#include <unistd.h>

#include <cstdlib>

#include "framework/Application.h"
#include "framework/Documents.h"
#include "framework/File.h"
#include "framework/Singleton.h"
#include "game/kesApplication.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "platform/D3D8Test.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/scene/Model.h"

namespace gamerun {

namespace {

constexpr std::int64_t kTicksPerSecond = 6000;
// 6000 / 60 = 100 ticks a frame, a whole number, so no rounding builds up over a long run.
constexpr std::int64_t kFrameTicks = kTicksPerSecond / GameRun::kFramesPerSecond;
// The clock starts well past zero, as a machine's counter does.
constexpr std::int64_t kFirstTick = 1000000;

std::int64_t g_ticks = kFirstTick;
std::int64_t Ticks() { return g_ticks; }

Gfx* CreateRenderer() { return Gfx::Instance(); }

// A drag of this share of a cell lets the chip go at frame 17 of its turn
// (the chip follows the pointer at 0.7 of its movement, and half a cell is
// ten frames): past 15, where it runs on to the turn, short of 20, where
// the drag itself would turn it.
constexpr float kTurnDrag = 0.5f;

}  // namespace

GameRun::GameRun(std::string programFolder, std::string documents)
    : folder_(std::move(programFolder)), documents_(std::move(documents)) {}

GameRun::~GameRun() {
  if (app_) {
    if (IsWindow(app_->GetWindow())) DestroyWindow(app_->GetWindow());
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    ClosePack();
  }
  platformtest::SetClock(nullptr, 0);
  if (setDocuments_) {
    if (hadDocuments_)
      setenv("XDG_DOCUMENTS_DIR", oldDocuments_.c_str(), 1);
    else
      unsetenv("XDG_DOCUMENTS_DIR");
  }
  if (!oldFolder_.empty() && chdir(oldFolder_.c_str()) != 0) error_ = "can't go back to " + oldFolder_;
}

bool GameRun::Start() {
  char here[4096];
  if (!getcwd(here, sizeof here)) {
    error_ = "no current folder";
    return false;
  }
  oldFolder_ = here;
  if (chdir(folder_.c_str()) != 0) {
    error_ = "can't enter " + folder_;
    return false;
  }
  if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) {
    hadDocuments_ = true;
    oldDocuments_ = old;
  }
  setDocuments_ = true;
  setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
  g_MakerFolder = "ZELT";
  g_ticks = kFirstTick;
  platformtest::SetClock(&Ticks, kTicksPerSecond);
  // The frames run on that clock, back to back, waiting for no display.
  platformtest::SetFramePacing(false);

  // What the process keeps past a run (the quit flag of a closed window,
  // the global pause, the panels' music stack and the captured control)
  // starts as it does when the program starts, so a run can follow another.
  g_bQuit = 0;
  while (GetGlobalPauseCounter() > 1) SetGlobalPause(false);
  if (GetGlobalPauseCounter() < 1) SetGlobalPause(true);
  GetMusicStack().clear();
  SetCapturedControl(nullptr);

  Singleton<kesApplication>::Create();
  app_ = kesApplication::Instance();
  app_->SetInstance(nullptr);
  OpenPack("kp.dat");
  if (!app_->Initialize(g_AppTitle, &CreateRenderer, nullptr)) {
    error_ = app_->GetError() ? app_->GetError() : "the start-up failed";
    return false;
  }
  return true;
}

// Messages go first, so input posted since the last frame is handled before the game's step. The
// clock moves before RunStep, which therefore sees 1/60 s gone by.
void GameRun::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    g_ticks += kFrameTicks;
    ++frames_;
    app_->RunStep();
  }
}

// Tests before each frame and once more after the last. 5 seconds are at most 300 frames; with 0
// seconds it tests once and runs none.
bool GameRun::StepUntil(const std::function<bool()>& done, float seconds) {
  for (long left = static_cast<long>(seconds * kFramesPerSecond); left > 0; --left) {
    if (done()) return true;
    Step();
  }
  return done();
}

PaneObject* GameRun::ReadyPanel(const char* name) {
  PaneObject* pane = PanelManager::Instance()->FindPanel(name);
  return pane && pane->IsActive(true) ? pane : nullptr;
}

bool GameRun::WaitForPanel(const char* name, float seconds) {
  return StepUntil([name] { return ReadyPanel(name) != nullptr; }, seconds);
}

// Also null when the control found is not a Model.
Model* GameRun::Control(const char* prefix) {
  return dynamic_cast<Model*>(PanelManager::Instance()->FindControl(prefix, false));
}

math::vector2 GameRun::CentreOf(Model* control) {
  const math::rect& r = control->GetWorldBounds();
  // Bounds with min above max enclose nothing, so their middle would mean nothing; the control's
  // own position stands in.
  if (r.min.x > r.max.x || r.min.y > r.max.y) return control->GetWorldPosition();
  return (r.min + r.max) * 0.5f;
}

kesLevel* GameRun::Level() {
  // Checked first, so that asking before Start gives null and doesn't reach for an application
  // that isn't there.
  return Singleton<kesApplication>::Exists() ? kesApplication::Instance()->GetCurrentLevel()
                                             : nullptr;
}

// Fractions of a pixel are cut off. The frames that follow let the game see the pointer there
// before a button goes down.
void GameRun::PointAt(const math::vector2& at) {
  platformtest::MouseMove(app_->GetWindow(), static_cast<int>(at.x), static_cast<int>(at.y));
  Step(2);
}

void GameRun::Click(const math::vector2& at) {
  PointAt(at);
  platformtest::MouseButton(app_->GetWindow(), 0, true);
  Step(2);
  platformtest::MouseButton(app_->GetWindow(), 0, false);
  Step(2);
}

bool GameRun::ClickControl(const char* prefix) {
  Model* control = Control(prefix);
  if (!control) return false;
  Click(CentreOf(control));
  return true;
}

// Without a frame in between, one Step would dispatch the press and the release together.
void GameRun::PressKey(int key) {
  platformtest::Key(app_->GetWindow(), key, true);
  Step();
  platformtest::Key(app_->GetWindow(), key, false);
  Step();
}

void GameRun::Drag(const math::vector2& from, const math::vector2& to) {
  PointAt(from);
  platformtest::MouseButton(app_->GetWindow(), 0, true);
  Step(2);
  platformtest::MouseMove(app_->GetWindow(), static_cast<int>(to.x), static_cast<int>(to.y));
  Step(2);
  platformtest::MouseButton(app_->GetWindow(), 0, false);
  Step(2);
}

bool GameRun::TurnChip(int x, int y, int orient) {
  kesLevel* level = Level();
  kesChip* chip = level ? level->ChipAt(x, y) : nullptr;
  if (!chip) return false;
  const math::vector2 at = chip->GetWorldPosition();
  // Indexed by orient. Screen y grows downwards, so up is {0, -1}.
  static const math::vector2 kWays[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  // With cells 64 wide the drag is 32 pixels: orient 1 from (200, 200) ends at (200, 168). The
  // mask keeps the index within 0 to 3.
  Drag(at, at + kWays[orient & 3] * (kTurnDrag * level->GetCellSize().x));
  // The board is at rest only when no chip is settling and none is still held.
  return StepUntil(
      [level] { return level->GetSettling().empty() && !level->GetPressedChip(); }, 5.0f);
}

// The capture is requested before the step that presents the frame, so each call also moves the
// game on by one frame.
std::vector<std::uint32_t> GameRun::Capture(int* width, int* height) {
  d3dtest::CaptureNextPresent();
  Step();
  return d3dtest::TakePresentedFrame(width, height);
}

// Needs the application, so call it only after Start has succeeded.
std::string GameRun::LogPath() const {
  return std::string(app_->GetUserFolder()) + "/" + g_AppTitle + "_log.txt";
}

void GameRun::Close() {
  platformtest::CloseButton(app_->GetWindow());
  // Run ends at the quit message, which the closing window posts; the one
  // posted here ends it should the window stay.
  PostQuitMessage(0);
  // Run has its own loop and doesn't go through Step, so the clock stands still while the window
  // closes.
  app_->Run();
}

}  // namespace gamerun
