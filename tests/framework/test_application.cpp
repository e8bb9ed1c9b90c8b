// The application spine: start-up, the log, the frame order, the global
// pause, the window procedure and the keyboard routing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Application.h"
#include "framework/Functors.h"
#include "framework/IUpdate.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelManager.h"
#include "online/OnlineScores.h"
#include "platform/TestHooks.h"
#include "render/motion/AnimationManager.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/particles/ParticleManager.h"
#include "render/motion/UpdateList.h"
#include "tests/support/TestEnv.h"

namespace {

// One record for all the recorders, so that calls to different managers can be compared in order.
// Tests clear it just before the part they check.
std::vector<std::string> g_calls;
// The test's clock, which stands still unless a test adds to it. SetUp gives it a rate of 1000000
// ticks a second, so adding 20000 moves time on by 0.02 s.
std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }

// Every manager the frame reaches, recording what it is asked and the
// timer's raw delta at that moment (so Timer::Update is seen to come last).
std::string Stamp(const std::string& what) {
  return what + "@" + std::to_string(Timer::Instance()->GetRawDelta());
}
struct RecUpdateList : UpdateList {
  // One frame updates this list twice, first with zero and later with the frame's time; the text
  // keeps the two calls apart.
  void Update(float dt) override { g_calls.push_back(Stamp(dt == 0 ? "movers(0)" : "movers(dt)")); }
};
struct RecAnimations : AnimationManager {
  void Update() override { g_calls.push_back(Stamp("animations")); }
};
// No pane is ever built: the name asked for is recorded and the caller gets null, so the tests
// need no panel files.
struct RecPanels : PanelManager {
  void Update() override { g_calls.push_back(Stamp("panels")); }
  PaneObject* AddPanel(const char* name, CustomData*) override {
    g_calls.push_back(std::string("AddPanel ") + name);
    return nullptr;
  }
  PaneObject* NewPanel(const char* name, CustomData*) override {
    g_calls.push_back(std::string("NewPanel ") + (name ? name : "(null)"));
    return nullptr;
  }
};
struct RecParticles : ParticleManager {
  void Update(float) override { g_calls.push_back(Stamp("particles")); }
};
struct RecSounds : SoundManager {
  void Update(float) override { g_calls.push_back(Stamp("sounds")); }
};
struct RecOnline : OnlineScores {
  void Update() override { g_calls.push_back(Stamp("online")); }
};
// These two carry no time stamp, since they are checked on activation and not as steps of a frame.
struct RecMusic : MusicManager {
  void Pause() override { g_calls.push_back("music pause"); }
  void Resume() override { g_calls.push_back("music resume"); }
};
// A mouse at rest: no button is ever down, and the position is only what was last set. The getters
// return references, so p has to be a member.
struct RecMouse : Mouse {
  math::vector2 p;
  void Init(HWND, int w, int h) override { g_calls.push_back("mouse init " + std::to_string(w) + "x" + std::to_string(h)); }
  bool IsDown(int) override { return false; }
  bool WasReleased(int) override { return false; }
  bool WasDoubleClicked(int) override { return false; }
  bool IsUp(int) override { return true; }
  bool JustPressed(int) override { return false; }
  bool JustReleased(int) override { return false; }
  const math::vector2& GetPosition() override { return p; }
  const math::vector2& GetRawPosition() override { return p; }
  void SetPosition(const math::vector2& v) override { p = v; }
  void Update() override { g_calls.push_back(Stamp("mouse")); }
};
// Renders are counted instead of recorded, so drawing does not show up in the checked order of
// g_calls. Init still runs BaseInit, which is given the size and the windowed mode, but opens no
// real device.
struct RecGfx : Gfx_DX8 {
  int renders = 0;
  bool Init(int w, int h, bool windowed, int, bool, bool) override {
    g_calls.push_back("gfx init");
    return BaseInit(w, h, windowed);
  }
  void Render() override { ++renders; }
  bool RestoreDevice() override { return true; }
};
struct RecObject : IUpdate {
  std::string name;
  // Negative until the first Update, which no frame time would be.
  float lastDt = -1;
  void Update(float dt) override {
    lastDt = dt;
    g_calls.push_back(Stamp(name));
  }
};

// The renderer last given to Singleton<Gfx>. It must not be used between DestroyAll and the next
// InstallRecorders.
RecGfx* g_gfx = nullptr;

// OnlineScores is left out on purpose: a test checks that a frame does not create it, and installs
// the recorder itself afterwards.
void InstallRecorders() {
  Singleton<UpdateList>::Replace(new RecUpdateList);
  Singleton<AnimationManager>::Replace(new RecAnimations);
  Singleton<PanelManager>::Replace(new RecPanels);
  Singleton<ParticleManager>::Replace(new RecParticles);
  Singleton<SoundManager>::Replace(new RecSounds);
  Singleton<MusicManager>::Replace(new RecMusic);
  Singleton<Mouse>::Replace(new RecMouse);
  g_gfx = new RecGfx;
  Singleton<Gfx>::Replace(g_gfx);
}

// Opens up the application for the tests. MakeActive writes the flag directly, so the pause rules
// can be tested with no window and without the music calls that real activation brings.
class TestApp : public Application {
 public:
  TestApp() : Application(nullptr) {}
  std::vector<int> keysDown, keysUp;
  int saves = 0;
  void OnKeyDown(int key) override { keysDown.push_back(key); }
  void OnKeyUp(int key) override { keysUp.push_back(key); }
  void SaveState() override {
    ++saves;
    g_calls.push_back("save");
  }
  void MakeActive(bool a) { active_ = a ? 1 : 0; }
};

// Hands start-up the renderer already installed instead of making one. The recorded text holds the
// state at the moment of the call, which shows whether activation came before the renderer.
Gfx* Factory() {
  g_calls.push_back(std::string("factory") + (MusicManager::Exists() ? " after music" : "") +
                    (GetApp()->IsActive() ? " active" : ""));
  return Gfx::Instance();
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_bQuit = 0;
    g_ticks = 5000000;
    // The clock is replaced before any test asks for the Timer, so that its first reading is
    // already the test's.
    platformtest::SetClock(&Ticks, 1000000);
    InstallRecorders();
  }
  void TearDown() override {
    // The window goes while its application still exists, then the application, then the managers
    // it uses. A test that closed its window itself is covered by the IsWindow check.
    if (app && IsWindow(app->GetWindow())) DestroyWindow(app->GetWindow());
    app.reset();
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    platformtest::SetClock(nullptr, 0);
  }
  // Messages waiting are handled by the real loop, which then ends.
  void PumpThroughRun() {
    // The quit message is given out only after the other posted messages, so whatever a test has
    // queued is handled before Run returns.
    PostQuitMessage(0);
    app->Run();
  }
  // Made together with the fixture, so it exists before SetUp installs the recorders; its
  // constructor cannot count on them.
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
};

}  // namespace

TEST_F(AppTest, FrameRunsEveryManagerInOrderWithTheTimerLast) {
  RecObject a, b;
  a.name = "objectA";
  b.name = "objectB";
  app->AddUpdate(&a);
  app->AddUpdate(&b);
  app->AddUpdate(&a);  // held once
  // Creating the timer now fixes its starting point at tick 5000000. The 30000 ticks added next
  // are then measured at the end of the first frame as 0.03 s.
  Timer::Instance();
  g_ticks += 30000;
  app->Update();  // the first frame sees a zero raw delta
  g_calls.clear();
  g_ticks += 20000;
  // Read before the frame, because Update replaces the delta at its end; the objects must be given
  // this older value.
  const float frameTime = Timer::Instance()->GetDelta();
  app->Update();
  // Every stamp of the second frame still shows the first frame's 0.03, although 0.02 s have
  // passed since. Only after the frame does the timer read 0.02, which proves that it is updated
  // last.
  const std::string d = "@" + std::to_string(0.03f);
  // objectA appears once although it was added twice, and the objects run in the order in which
  // they were added.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"movers(0)" + d, "objectA" + d, "objectB" + d,
                                               "mouse" + d, "animations" + d, "panels" + d,
                                               "particles" + d, "sounds" + d, "movers(dt)" + d}));
  EXPECT_FLOAT_EQ(Timer::Instance()->GetRawDelta(), 0.02f);
  EXPECT_FLOAT_EQ(a.lastDt, frameTime);  // measured at the end of the previous frame
  EXPECT_FALSE(OnlineScores::Exists());  // the frame never creates it

  // Once it exists, the online client is polled before the timer.
  Singleton<OnlineScores>::Replace(new RecOnline);
  // Both objects are locals that go before the application does, so it must let go of them. Nine
  // calls less these two, plus the online client, make the eight expected below.
  app->RemoveUpdate(&a);
  app->RemoveUpdate(&b);
  g_calls.clear();
  app->Update();
  ASSERT_EQ(g_calls.size(), 8u);
  EXPECT_EQ(g_calls[7].substr(0, 6), "online");
}

TEST_F(AppTest, GlobalPauseCountsAndSignals) {
  // Entries of both signals go into one list, as number and value, so that their order relative to
  // each other is checked too.
  std::vector<std::string> seen;
  SignalConnection c12, c13;
  c12.Connect(GetSignal(SIGNAL_GLOBAL_PAUSE_CHANGED),
              std::function<void(SignalValue)>([&](SignalValue v) { seen.push_back(v ? "12:on" : "12:off"); }));
  c13.Connect(GetSignal(SIGNAL_PAUSE_REQUEST),
              std::function<void(SignalValue)>([&](SignalValue v) { seen.push_back(v ? "13:on" : "13:off"); }));
  app->MakeActive(true);
  // A new application is already paused once. The table below starts from this 1.
  ASSERT_TRUE(IsGlobalPaused());
  ASSERT_EQ(GetGlobalPauseCounter(), 1);

  // The rows build on each other: each starts from the counter the row before has left, so the
  // counter runs 1, 2, 1, 0, 0, 1. Signal 12 is expected only where it passes between 0 and 1.
  struct Step {
    bool pause;
    int counter;
    bool paused;
    std::vector<std::string> signals;
  } steps[] = {
      {true, 2, true, {}},           // nested pause: no signal 12
      {false, 1, true, {}},          // still paused
      {false, 0, false, {"12:off"}}, // play runs
      {false, 0, false, {}},         // never below 0
      {true, 1, true, {"12:on"}},
  };
  for (auto& s : steps) {
    seen.clear();
    SetGlobalPause(s.pause);
    EXPECT_EQ(GetGlobalPauseCounter(), s.counter);
    EXPECT_EQ(IsGlobalPaused(), s.paused);
    EXPECT_EQ(seen, s.signals);
  }

  // Ending the pause behind an inactive window opens the pause panel instead.
  app->MakeActive(false);
  seen.clear();
  g_calls.clear();
  // The table left the counter at 1, and it stays there: the release is refused, so signal 12 is
  // not sent and the game remains paused.
  SetGlobalPause(false);
  EXPECT_EQ(GetGlobalPauseCounter(), 1);
  EXPECT_TRUE(IsGlobalPaused());
  EXPECT_EQ(seen, (std::vector<std::string>{"13:on"}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AddPanel GlobalPause"}));

  // The actions: "pause" signals only from a running game, "resume" only
  // from a single pause.
  app->MakeActive(true);
  seen.clear();
  ActionPause(nullptr);  // counter 1 -> 2
  EXPECT_TRUE(seen.empty());
  ActionResume(nullptr);  // 2 -> 1
  EXPECT_TRUE(seen.empty());
  ActionResume(nullptr);  // 1 -> 0
  // The request, 13, is sent before the change, 12, both when ending a pause and when starting
  // one.
  EXPECT_EQ(seen, (std::vector<std::string>{"13:off", "12:off"}));
  seen.clear();
  ActionPause(nullptr);  // 0 -> 1
  EXPECT_EQ(seen, (std::vector<std::string>{"13:on", "12:on"}));
}

TEST_F(AppTest, StartUpWritesTheLogAndCreationActivatesFirst) {
  ASSERT_TRUE(app->Initialize("Log Test", &Factory, nullptr));
  // The window's creation made the application active, which created the
  // music manager, before the renderer factory ran.
  ASSERT_GE(g_calls.size(), 4u);
  // The order matters here: creating the window activates the application, which resumes the
  // music; only then is the renderer made and started, and the mouse comes after it.
  EXPECT_EQ(g_calls[0], "music resume");
  EXPECT_EQ(g_calls[1], "factory after music active");
  EXPECT_EQ(g_calls[2], "gfx init");
  EXPECT_EQ(g_calls[3], "mouse init 800x600");
  EXPECT_NE(Gfx::GetWindow(), nullptr);
  EXPECT_EQ(Gfx::GetWindow(), app->GetWindow());

  const std::string folder = testenv::ScratchDir() + "/home/Documents/ZELT/Log Test";
  EXPECT_STREQ(app->GetUserFolder(), folder.c_str());
  const std::string log = folder + "/Log Test_log.txt";
  EXPECT_EQ(testenv::ReadFile(log), "Version:1.00\n\n");

  // Of the 600 characters 511 are kept, and the line break is still added after the cut.
  Out_log("%s", std::string(600, 'y').c_str());
  // The percent signs are in the argument and not in the format, so both of them must reach the
  // file as they are.
  Out_log("file %s", "fonts/main_%%.xml");
  Out_log("plain");
  // The file is read while the application is still running, so each line has to be on disk when
  // Out_log returns and not only at the end.
  EXPECT_EQ(testenv::ReadFile(log), "Version:1.00\n\n" + std::string(511, 'y') +
                                        "\nfile fonts/main_%%.xml\nplain\n");

  // The window rectangles the renderer will read.
  const RECT& w = app->GetWindowedRect();
  EXPECT_EQ(w.right - w.left, 800);
  EXPECT_EQ(w.bottom - w.top, 600);
  // Centred across the screen: on one 1024 wide, the left edge would be (1024 - 800) / 2 = 112.
  EXPECT_EQ(w.left, (GetSystemMetrics(SM_CXSCREEN) - 800) / 2);
  EXPECT_EQ(app->GetWindowedStyle(), 0x96CA0000u);
  EXPECT_EQ(app->GetFullScreenStyle(), 0x90000000u);
  const RECT& f = app->GetFullScreenRect();
  EXPECT_EQ(f.right, 800);
  EXPECT_EQ(f.bottom, 600);
  // Compares addresses, not values: the global must lead to the application's own rectangle, so
  // that later changes to it are seen.
  EXPECT_EQ(g_pWindowedRect, &app->GetWindowedRect());
}

TEST_F(AppTest, ASecondInstanceIsRefusedAndAnEmptyTitleIsTest) {
  ASSERT_TRUE(app->Initialize("Twice", &Factory, nullptr));
  TestApp second;
  EXPECT_FALSE(second.Initialize("Twice", &Factory, nullptr));
  EXPECT_STREQ(second.GetError(), "Twice is started");
  // A null text clears the error.
  second.SetError(nullptr);
  EXPECT_EQ(second.GetError(), nullptr);

  app.reset();
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  // DestroyAll has taken the first set of recorders away, so a new set must be in place before the
  // next application starts up.
  InstallRecorders();
  app = std::make_unique<TestApp>();
  ASSERT_TRUE(app->Initialize("", &Factory, nullptr));
  EXPECT_STREQ(app->GetTitle(), "Test");
  EXPECT_TRUE(testenv::FileExists(testenv::ScratchDir() + "/home/Documents/ZELT/Test/Test_log.txt"));
  // A null title is tested, and reported, as "Test".
  TestApp third;
  EXPECT_FALSE(third.Initialize(nullptr, &Factory, nullptr));
  EXPECT_STREQ(third.GetError(), "Test is started");
}

TEST_F(AppTest, ClosingSavesThenTheLoopDrainsAndEnds) {
  ASSERT_TRUE(app->Initialize("Close Test", &Factory, nullptr));
  HWND h = app->GetWindow();
  // Frames run while the window is inactive.
  platformtest::Focus(h, false);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_FALSE(app->IsActive());
  // Handling the messages above may have drawn already; from zero, the single step must give
  // exactly one frame.
  g_gfx->renders = 0;
  EXPECT_TRUE(app->RunStep());
  EXPECT_EQ(g_gfx->renders, 1);

  platformtest::CloseButton(h);
  g_calls.clear();
  PumpThroughRun();
  EXPECT_EQ(app->saves, 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(g_bQuit, 1);
  // After the window is gone, frames update but draw nothing.
  g_gfx->renders = 0;
  g_calls.clear();
  // With the window gone, RunStep answers false, yet the managers are still updated, as the filled
  // g_calls shows.
  EXPECT_FALSE(app->RunStep());
  EXPECT_EQ(g_gfx->renders, 0);
  EXPECT_FALSE(g_calls.empty());
}

TEST_F(AppTest, ActivationFollowsTheWindow) {
  ASSERT_TRUE(app->Initialize("Active Test", &Factory, nullptr));
  HWND h = app->GetWindow();
  // Messages left from start-up are handled first, so that their activation is not counted in the
  // first case.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Each case starts in the state the one before has left: minimized, restored, focus lost, focus
  // regained. Changing their order would change what is tested.
  struct {
    void (*act)(HWND);
    bool active;
    const char* music;
  } cases[] = {
      {[](HWND w) { platformtest::Minimize(w); }, false, "music pause"},
      {[](HWND w) { platformtest::Restore(w); }, true, "music resume"},
      {[](HWND w) { platformtest::Focus(w, false); }, false, "music pause"},
      {[](HWND w) { platformtest::Focus(w, true); }, true, "music resume"},
  };
  for (auto& c : cases) {
    g_calls.clear();
    c.act(h);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(app->IsActive(), c.active);
    ASSERT_FALSE(g_calls.empty());
    // Only the last call is compared, since others may be recorded while the messages are handled.
    EXPECT_EQ(g_calls.back(), c.music);
  }
  // Coming back repaints the window: the paint message draws a frame.
  g_gfx->renders = 0;
  platformtest::Focus(h, true);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // At least one, because how many paint messages arrive is not part of the rule.
  EXPECT_GE(g_gfx->renders, 1);
}

namespace {

// Writes what it receives to a list the test owns, which must outlive the control. Characters and
// keys are written differently, which shows by which way a press came in.
struct FakeControl : PanelControl {
  std::string name;
  std::vector<std::string>* log;
  FakeControl(const char* n, std::vector<std::string>* l) : name(n), log(l) { SetName(n); }
  void OnChar(std::uint8_t c) override { log->push_back(name + " char " + std::to_string(c)); }
  void OnKeyDown(int k) override { log->push_back(name + " key " + std::to_string(k)); }
};

}  // namespace

TEST_F(AppTest, KeysGoToTheFocusedControlOnlyElseShortcutsThenTheHook) {
  ASSERT_TRUE(app->Initialize("Key Test", &Factory, nullptr));
  HWND h = app->GetWindow();
  std::vector<std::string> log;

  auto* pane = new PaneObject("pane");
  auto* ok = new FakeControl("ok", &log);
  auto* cancel = new FakeControl("cancel", &log);
  auto* off = new FakeControl("off", &log);
  ok->SetParent(pane);
  cancel->SetParent(ok);  // a control's child control shares its pane
  off->SetParent(pane);
  off->SetEnabled(false);
  auto* loose = new FakeControl("loose", &log);  // no pane at all
  app->AddShortcut(ok);
  app->AddShortcut(cancel);
  app->AddShortcut(off);
  app->AddShortcut(loose);
  // Added a second time, yet "ok" is expected only once below.
  app->AddShortcut(ok);

  platformtest::Key(h, VK_ESCAPE, true);
  platformtest::Key(h, VK_ESCAPE, false);
  PumpThroughRun();
  // Shortcuts get the key as a character, in the order they were added. "off" is disabled and
  // "loose" has no pane, so both are passed over; the application's hook sees the key as well.
  EXPECT_EQ(log, (std::vector<std::string>{"ok char 27", "cancel char 27"}));
  EXPECT_EQ(app->keysDown, (std::vector<int>{27}));
  EXPECT_EQ(app->keysUp, (std::vector<int>{27}));

  // A pane that is not ready takes no shortcuts.
  pane->SetReady(false);
  log.clear();
  platformtest::Key(h, 'A', true);
  PumpThroughRun();
  EXPECT_TRUE(log.empty());
  pane->SetReady(true);

  // With a focused edit box, it alone sees keys and characters; releases
  // go nowhere; the application's hooks see nothing.
  FakeControl edit("edit", &log);
  app->PushFocus(&edit);
  log.clear();
  app->keysDown.clear();
  app->keysUp.clear();
  platformtest::Key(h, VK_ESCAPE, true);
  platformtest::Text(h, "hi\x01");
  platformtest::Key(h, VK_ESCAPE, false);
  PumpThroughRun();
  // Escape arrives as a key only, then "h" as 104 and "i" as 105. The character 1 is below 32 and
  // is dropped.
  EXPECT_EQ(log, (std::vector<std::string>{"edit key 27", "edit char 104", "edit char 105"}));
  EXPECT_TRUE(app->keysDown.empty());
  EXPECT_TRUE(app->keysUp.empty());

  // Characters are not made without a focused control.
  app->RemoveFocus(&edit);
  log.clear();
  platformtest::Text(h, "x");
  PumpThroughRun();
  EXPECT_TRUE(log.empty());

  // Characters from 128 up are dropped even with focus.
  app->PushFocus(&edit);
  // Called directly to test the limits: 200 is too high, 31 is just too low, and 32, the space, is
  // the lowest that passes.
  app->HandleChar(200);
  app->HandleChar(31);
  app->HandleChar(32);
  EXPECT_EQ(log, (std::vector<std::string>{"edit char 32"}));
  app->RemoveFocus(&edit);

  // The application keeps plain pointers to its shortcuts, so they are taken out before the
  // controls are deleted. "ok", "cancel" and "off" hang below the pane; "loose" has no parent and
  // is deleted by itself.
  app->RemoveShortcut(ok);
  app->RemoveShortcut(cancel);
  app->RemoveShortcut(off);
  app->RemoveShortcut(loose);
  delete pane;
  delete loose;
}

TEST_F(AppTest, AltEnterSwitchesTheModeOnce) {
  ASSERT_TRUE(app->Initialize("Alt Test", &Factory, nullptr));
  HWND h = app->GetWindow();
  EXPECT_TRUE(app->IsWindowed());
  // The last argument says that Alt is held.
  platformtest::Key(h, VK_RETURN, true, true);
  PumpThroughRun();
  EXPECT_FALSE(app->IsWindowed());
  EXPECT_FALSE(Gfx::Instance()->IsWindowed());
  platformtest::Key(h, VK_RETURN, true, false);  // Enter alone does nothing here
  PumpThroughRun();
  EXPECT_FALSE(app->IsWindowed());
  // One 13 for two presses of Enter: the one with Alt switched the mode and never reached the
  // hook.
  EXPECT_EQ(app->keysDown, (std::vector<int>{13}));
}

TEST_F(AppTest, ProgressControlIsTheFirstNodeNamedProgress) {
  EXPECT_EQ(app->FindProgressControl(nullptr), nullptr);
  PaneObject pane("loading");
  auto* label = new PanelControl("progress_label");
  auto* bar = new PanelControlProgress("progress");
  bar->SetParent(&pane);
  label->SetParent(&pane);  // newest first: found before the bar
  // "progress_label" already matches the search, and being a plain PanelControl it ends it with
  // null; the bar behind it is not tried.
  EXPECT_EQ(app->FindProgressControl(&pane), nullptr);
  // Deleting the label also takes it out of the pane, so the next search meets the bar first.
  delete label;
  EXPECT_EQ(app->FindProgressControl(&pane), bar);
}

TEST_F(AppTest, ErrorTextPendingPanelAndLanguage) {
  EXPECT_EQ(app->GetError(), nullptr);
  // SetError always answers false here, so a failing step can return its result directly; a later
  // text replaces the earlier one.
  EXPECT_FALSE(app->SetError("first"));
  EXPECT_FALSE(app->SetError("second"));
  EXPECT_STREQ(app->GetError(), "second");
  EXPECT_STREQ(app->GetLanguage(), "EN");
  app->SetLanguage("DE");
  EXPECT_STREQ(app->GetLanguage(), "DE");
  app->SetPausePanelName(std::string(100, 'p').c_str());
  // Of the 100 characters 63 are kept; a longer name is cut, not refused.
  EXPECT_EQ(std::string(app->GetPausePanelName()), std::string(63, 'p'));
  app->SetPendingPanel("MainMenu");
  g_calls.clear();
  app->OnLoadingComplete();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"NewPanel MainMenu"}));
  // The name is used up by the first call, even though the recorder returned no pane for it.
  EXPECT_EQ(app->GetPendingPanel(), nullptr);
}
