// The game's application with the real start-up on the recording device and
// a configuration of the test's own: the main menu's level buttons, the
// start of a level and its file, the type button, winning and the win
// panel's buttons, the digit keys, the web link, the options panel's
// sliders, and the player's file after each step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Functors.h"
#include "framework/Profile.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "game/kesApplication.h"
#include "game/kesLevel.h"
#include "game/kesLevelHolder.h"
#include "game/kesProfile.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "gui/PanelControlSliderHor.h"
#include "gui/PanelManager.h"
#include "platform/TestHooks.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelFiles.h"

namespace {

using gametest::FrameMouse;

// The fake clock that stands in for real time. It moves on solely in Step and Frame, by one
// frame's ticks, so waiting in a test costs no time and the deltas repeat exactly.
std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }
// With a power of two, a frame of 64 / 1024 = 0.0625 s is exact in a float, and sums of frames
// carry no rounding error.
constexpr std::int64_t kTicksPerSecond = 1024;
constexpr std::int64_t kFrameTicks = 64;  // 1/16 s

Gfx* CreateRenderer() { return Gfx::Instance(); }

// Builds 42 buttons, b_00 to b_41, though the levels run from 1 to 40: the two outer ones let a
// test see that a name beside the range is not taken for a level. Number 12, for example, lands in
// the second row at (100 + 40 * 2, 100 + 40 * 1) = (180, 140).
std::string MenuPanel() {
  std::string xml = "<Panel name=\"MainMenu\" createFunc=\"mainmenu\" destroyFunc=\"mainmenu\">";
  for (int i = 0; i <= 41; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "b_%02i", i);
    // Ten a row, 40 pixels apart.
    const std::string at = " x=\"" + std::to_string(100 + 40 * (i % 10)) + "\" y=\"" +
                           std::to_string(100 + 40 * (i / 10)) + "\"";
    xml += std::string("<PanelControl type=\"Button\" name=\"") + name + "\"" + at +
           " mdl_idx=\"b_plain\"><Action name=\"startlevel\"/></PanelControl>";
  }
  xml +=
      "<PanelControl type=\"Button\" name=\"site\" mdl_idx=\"b_plain\"><Action "
      "name=\"url\"/></PanelControl>";
  xml +=
      "<PanelControl type=\"Button\" name=\"other\" mdl_idx=\"b_plain\"><Action "
      "name=\"startlevel\"/></PanelControl>";
  return xml + "</Panel>";
}

const char* kGamePanels = R"(
  <Panel name="Gameplay" createFunc="gameplay">
    <PanelControl type="Button" name="type_btn" mdl_idx="b_plain"><Action name="type"/></PanelControl>
    <PanelControl name="text_level" mdl_idx="b_plain"/>
  </Panel>
  <Panel name="Win" createFunc="winlevel" modal="true">
    <PanelControl type="Button" name="rs_again" mdl_idx="b_plain"><Action name="winlevel"/></PanelControl>
    <PanelControl type="Button" name="prev" mdl_idx="b_plain"><Action name="winlevel"/></PanelControl>
    <PanelControl type="Button" name="next" mdl_idx="b_plain"><Action name="winlevel"/></PanelControl>
    <PanelControl type="Button" name="ok" mdl_idx="b_plain"><Action name="winlevel"/></PanelControl>
  </Panel>
  <Panel name="Options" createFunc="options" modal="true">
    <PanelControl type="Sliderhor" name="snd" mdl_idx="b_plain" x="100" y="300" offset="200"/>
    <PanelControl type="Sliderhor" name="mus_volume" mdl_idx="b_plain" x="100" y="400" offset="200"/>
    <PanelControl type="Sliderhor" name="track_snd" mdl_idx="b_plain" x="100" y="500" offset="200"/>
  </Panel>)";

class GameApp : public ::testing::Test {
 protected:
  // The order matters: the documents folder, the data files, the working directory, the clock and
  // the recorder are all in place before the application is created, and the relative paths in the
  // configuration count from dir_.
  void SetUp() override {
    dir_ = testenv::MakeTempDir("game");
    docs_ = testenv::MakeTempDir("docs");
    setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
    profiles_ = docs_ + "/ZELT/Kestrune Puzzle/Profiles";
    Put("Data/config.xml", R"(<Config><Initialisation local="EN"/>
        <Data name="Data/models.xml"/><Data name="Data/panels.xml"/></Config>)");
    // The button model goes in after the first eight characters of the chip models' text, which
    // has to be just behind the root's opening tag. If that opening changes length, the 8 must
    // change with it.
    Put("Data/models.xml", gametest::ChipModels().insert(
                               8, "<Model id=\"b_plain\"><Rect xmax=\"20\" ymax=\"20\"/></Model>"));
    Put("Data/panels.xml", "<Panels>" + MenuPanel() + kGamePanels + "</Panels>");
    Put("level001.xml", gametest::SolvedPuzzle({"55"}, "<LevelText val=\"first\"/>"));
    Put("level005.xml", gametest::SolvedPuzzle({"555"}, "", "help=\"false\" digits=\"true\""));
    ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    g_ticks = 1000;
    platformtest::SetClock(&Ticks, kTicksPerSecond);
    rec_ = d3dtest::InstallRecorder();
    // These globals outlive the application, so a value left by one test would otherwise reach the
    // next.
    g_LevelNumber = 0;
    g_NextProfileId = 1;
    g_CopyNumber = 0;
    Singleton<kesApplication>::Create();
    app_ = kesApplication::Instance();
  }
  void TearDown() override {
    // A test may have closed the window already, and a SetUp that stopped early leaves app_ null,
    // hence both checks. The window and the singletons go first, while the recorder and the fake
    // clock are still installed.
    if (app_ && IsWindow(app_->GetWindow())) DestroyWindow(app_->GetWindow());
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    platformtest::SetClock(nullptr, 0);
    EXPECT_EQ(chdir(here_), 0);
  }

  void Put(const std::string& name, const std::string& text) {
    ASSERT_TRUE(testenv::WriteFile(dir_ + "/" + name, text));
  }
  // The start-up as the entry function runs it, then a mouse the test
  // moves.
  void Start(bool handMouse = true) {
    ASSERT_TRUE(app_->Initialize(g_AppTitle, &CreateRenderer, nullptr))
        << (app_->GetError() ? app_->GetError() : "");
    if (!handMouse) return;
    mouse_ = new FrameMouse();
    Singleton<Mouse>::Replace(mouse_);
  }
  // The program's own step, after the window's messages: what a user's
  // input does reaches it as it would in the frame loop.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      g_ticks += kFrameTicks;
      app_->RunStep();
    }
  }
  void PostClick(int x, int y) {
    platformtest::MouseMove(app_->GetWindow(), x, y);
    Step(2);
    platformtest::MouseButton(app_->GetWindow(), 0, true);
    Step(2);
    platformtest::MouseButton(app_->GetWindow(), 0, false);
    Step(2);
  }
  // One frame of the whole program, 1/16 s after the last.
  void Frame() {
    g_ticks += kFrameTicks;
    app_->Update();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Click(const char* name) {
    TransformNode* control = PanelManager::Instance()->FindControl(name, true);
    ASSERT_NE(control, nullptr) << name;
    GetSignal(SIGNAL_CONTROL_ACTION)->Emit(ToSignalValue(control));
  }
  std::string Shown(const char* name) {
    auto* model = dynamic_cast<Model*>(PanelManager::Instance()->FindControl(name, true));
    if (!model || model->GetModelId() < 0) return "";
    return Gfx::Instance()->GetModelName(static_cast<std::uint32_t>(model->GetModelId()));
  }
  kesProfile* Player() {
    return dynamic_cast<kesProfile*>(Profile::Instance()->GetCurrentProfile());
  }
  kesLevelHolder* Holder() {
    PaneObject* pane = PanelManager::Instance()->FindPanel("Gameplay");
    return pane ? dynamic_cast<kesLevelHolder*>(pane->GetCustomData()) : nullptr;
  }
  std::string PlayerFile() { return testenv::ReadFile(profiles_ + "/Player.prf"); }
  static std::string Word(const std::string& bytes, std::size_t at) { return bytes.substr(at, 4); }
  std::string LogPath() { return std::string(app_->GetUserFolder()) + "/Kestrune Puzzle_log.txt"; }
  bool Logged(const std::string& line) {
    for (const std::string& l : testenv::ReadLines(LogPath()))
      if (l == line) return true;
    return false;
  }
  // The first level opened from the menu by posted clicks on its button;
  // null when it does not open.
  kesLevel* OpenFirstLevel() {
    PanelManager::Instance()->NewPanel("MainMenu", nullptr);
    Step(4);
    // b_01 stands at (140, 100), 20 pixels square.
    PostClick(150, 110);
    PostClick(150, 110);
    Step(4);
    return Holder() ? Holder()->GetLevel() : nullptr;
  }
  // The chip dragged 70 pixels right by posted messages and let go, then
  // left to settle: at 0.7 of the pointer's movement that is past the end
  // of its animation, a turn. The press as SDL counts it: 2 is the second
  // press of a double click.
  void PostDrag(kesChip* chip, int clicks = 1) {
    const math::vector2 at = chip->GetWorldPosition();
    HWND window = app_->GetWindow();
    platformtest::MouseMove(window, static_cast<int>(at.x), static_cast<int>(at.y));
    Step(2);
    platformtest::MouseButton(window, 0, true, clicks);
    Step(2);
    for (int dx = 10; dx <= 70; dx += 10) {
      platformtest::MouseMove(window, static_cast<int>(at.x) + dx, static_cast<int>(at.y));
      Step();
    }
    platformtest::MouseButton(window, 0, false, clicks);
    Step(40);
  }
  // Presses and releases the mouse over the chip, a frame each.
  void Tap(kesChip* chip) {
    mouse_->position = chip->GetWorldPosition();
    mouse_->down = true;
    Frame();
    mouse_->down = false;
    Frame();
  }

  std::string dir_, docs_, profiles_;
  char here_[4096];
  std::shared_ptr<d3dtest::Recorder> rec_;
  kesApplication* app_ = nullptr;
  FrameMouse* mouse_ = nullptr;
};

// Little-endian 32-bit values as they stand in the player's file. The length is given because the
// zero bytes would otherwise end the string after one character.
const std::string kOne("\x01\x00\x00\x00", 4);
const std::string kTwo("\x02\x00\x00\x00", 4);

}  // namespace

TEST_F(GameApp, StartUpMakesThePlayerTheSignalsAndTheCallbacks) {
  Start();
  EXPECT_EQ(app_->GetWidth(), 1024);
  EXPECT_EQ(app_->GetHeight(), 768);
  EXPECT_STREQ(g_Version, "1.3");
  EXPECT_STREQ(Profile::Instance()->GetCurrentName(), "Player");
  EXPECT_EQ(PlayerFile().size(), 176u);
  ASSERT_EQ(SignalManager::Instance()->GetCount(), 21u);
  EXPECT_EQ(GetSignal(SIGNAL_LEVEL_WON)->CountListeners(), 1u);
  EXPECT_EQ(GetSignal(SIGNAL_GAME)->CountListeners(), 1u);
  // The game's actions come after the engine's seven.
  Functors* f = Functors::Instance();
  EXPECT_EQ(f->GetActionFuncID("mainmenu"), 7);
  EXPECT_EQ(f->GetActionFuncID("startlevel"), 8);
  EXPECT_EQ(f->GetActionFuncID("url"), 11);
  EXPECT_EQ(f->GetPanelCreateFuncID("winlevel"), 2);
  EXPECT_EQ(f->GetPanelCreateFuncID("options"), 3);
  EXPECT_EQ(f->GetPanelAnimCompleteFuncID("finish"), 0);
  EXPECT_NE(PanelManager::Instance()->FindPanelDescriptor("Gameplay"), nullptr);
}

TEST_F(GameApp, AFailingEngineStartIsTheErrorText) {
  rec_->Fail(d3dtest::Op::CreateDevice, E_FAIL, 100);
  // Called directly because Start asserts success, and here the failure is the expected result.
  EXPECT_FALSE(app_->Initialize(g_AppTitle, &CreateRenderer, nullptr));
  EXPECT_STREQ(app_->GetError(), "Can't init app");
}

TEST_F(GameApp, TheMenuShowsEveryLevelOpenAndTwoClicksStartOne) {
  Start();
  PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  for (int i = 1; i <= 40; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "b_%02i", i);
    EXPECT_EQ(Shown(name), "b_act") << name;
  }
  // Not a level: its state reads as 0.
  EXPECT_EQ(Shown("b_41"), "b_plain");
  // A new player has no old selection: nothing looks for "b_00".
  auto* none = dynamic_cast<Model*>(PanelManager::Instance()->FindControl("b_00", true));
  // The picture is set by hand to a known one. A new player's current level is 0, which would name
  // this button as the old selection, and a handler that reset it would change the picture to
  // b_act.
  none->SetModelByName("b_plain");
  // The first click on a level merely selects it: the player's current level changes, while
  // g_LevelNumber stays 0 and no Gameplay panel opens.
  Click("b_05");
  EXPECT_EQ(Shown("b_05"), "b_cur");
  EXPECT_EQ(Shown("b_00"), "b_plain");
  EXPECT_EQ(Player()->GetCurrentLevel(), 5);
  EXPECT_EQ(g_LevelNumber, 0);
  EXPECT_EQ(Holder(), nullptr);
  Click("b_07");
  EXPECT_EQ(Shown("b_05"), "b_act");
  EXPECT_EQ(Shown("b_07"), "b_cur");
  // Another control than a level button only shows the selection.
  Click("other");
  EXPECT_EQ(Shown("other"), "b_cur");
  EXPECT_EQ(Player()->GetCurrentLevel(), 7);
  // Level 7 is the selection by now, so the first of these clicks selects 5 again and the second
  // starts it.
  Click("b_05");
  Click("b_05");
  EXPECT_EQ(g_LevelNumber, 5);
  ASSERT_NE(Holder(), nullptr);
  kesLevel* level = Holder()->GetLevel();
  ASSERT_NE(level, nullptr);
  // Three chips wide means level005.xml was read; the fallback, level001.xml, is two wide.
  EXPECT_EQ(level->GetWidth(), 3);
  EXPECT_EQ(app_->GetCurrentLevel(), level);
  // Its digits are on from the start, and so is the type button's mode.
  EXPECT_TRUE(level->IsDigits());
  EXPECT_EQ(Holder()->GetTypeButtonState(), 2);
  EXPECT_FALSE(IsGlobalPaused());
}

TEST_F(GameApp, AMissingLevelFileFallsBackToTheFirstAndWithoutBothThereIsNoLevel) {
  Start();
  // The panel's creation reads this number to choose the file, so it has to be set before
  // NewPanel.
  g_LevelNumber = 7;
  PanelManager::Instance()->NewPanel("Gameplay", nullptr);
  ASSERT_NE(Holder(), nullptr);
  ASSERT_NE(Holder()->GetLevel(), nullptr);
  EXPECT_EQ(Holder()->GetLevel()->GetWidth(), 2);
  EXPECT_TRUE(Logged("Loading:level001.xml..."));
  // The level's text reached the pane's text control.
  auto* text = dynamic_cast<Model*>(PanelManager::Instance()->FindControl("text_level", true));
  EXPECT_NE(text->GetTextSprite(), nullptr);

  std::filesystem::remove(dir_ + "/level001.xml");
  g_LevelNumber = 9;
  PanelManager::Instance()->NewPanel("Gameplay", nullptr);
  // Frames run with no level loaded, to show that the holder and the application carry on without
  // one.
  Frames(3);
  ASSERT_NE(Holder(), nullptr);
  EXPECT_EQ(Holder()->GetLevel(), nullptr);
  EXPECT_EQ(app_->GetCurrentLevel(), nullptr);
  Click("type_btn");
  EXPECT_EQ(Holder()->GetTypeButtonState(), 0);
  Frames(2);
}

TEST_F(GameApp, TheTypeButtonCyclesNothingHelpDigits) {
  Start();
  g_LevelNumber = 1;
  PanelManager::Instance()->NewPanel("Gameplay", nullptr);
  kesLevel* level = Holder()->GetLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Holder()->GetTypeButtonState(), 0);
  struct Step {
    int mode;
    bool help, digits;
  } steps[] = {{1, true, false}, {2, false, true}, {0, false, false}, {1, true, false}};
  // The fourth row repeats the first, which shows that the cycle closes. Both flags are checked at
  // each click, because entering a mode must also switch the other one off.
  for (const Step& s : steps) {
    Click("type_btn");
    EXPECT_EQ(Holder()->GetTypeButtonState(), s.mode);
    EXPECT_EQ(level->IsHelp(), s.help);
    EXPECT_EQ(level->IsDigits(), s.digits);
  }
  // A level that starts with both on goes to nothing next.
  Holder()->SetTypeButtonState(3);
  Click("type_btn");
  EXPECT_EQ(Holder()->GetTypeButtonState(), 0);
}

TEST_F(GameApp, WinningLevelOneWithTheOtherButtonMarksItDoneAndGoesOn) {
  Start();
  PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  Click("b_01");
  Click("b_01");
  Frame();
  kesLevel* level = Holder()->GetLevel();
  ASSERT_NE(level, nullptr);
  // The board is solved from the start, so a press and release that turns nothing is enough to
  // start the win countdown.
  Tap(level->ChipAt(0, 0));
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), 1.5f);
  // 1.5 s of frames, then the win panel opens over the level.
  float played = 0.0f;
  // The 5 s limit ends the loop if the panel never opens. At 1/16 s a frame, the bounds below,
  // above 1.5 and under 1.6875, allow 25 or 26 passes.
  while (!PanelManager::Instance()->FindPanel("Win") && played < 5.0f) {
    played += Timer::Instance()->GetDelta();
    Frame();
  }
  ASSERT_NE(PanelManager::Instance()->FindPanel("Win"), nullptr);
  EXPECT_GT(played, 1.5f);
  EXPECT_LT(played, 1.5f + 3 * 1.0f / 16);
  EXPECT_TRUE(IsGlobalPaused());
  Frames(3);
  Click("ok");
  EXPECT_EQ(Player()->GetLevelState(1), 2u);
  EXPECT_EQ(Player()->GetCurrentLevel(), 2);
  // There is no level002.xml here, so the level that opens comes from the first file, while the
  // number and the player's progress are those of level 2.
  EXPECT_EQ(g_LevelNumber, 2);
  Frames(3);
  ASSERT_NE(Holder(), nullptr);
  EXPECT_EQ(app_->GetCurrentLevel(), Holder()->GetLevel());
  EXPECT_FALSE(IsGlobalPaused());
  // The file changes when the application saves: on closing the window.
  EXPECT_EQ(Word(PlayerFile(), 12), kOne);
  // The quit message makes Run return. Until then level 1 is done in memory alone, and the file
  // still holds its old state.
  platformtest::CloseButton(app_->GetWindow());
  PostQuitMessage(0);
  app_->Run();
  const std::string file = PlayerFile();
  EXPECT_EQ(Word(file, 12), kTwo);
  EXPECT_EQ(Word(file, 172), kTwo);
  EXPECT_FALSE(IsWindow(app_->GetWindow()));
}

// Each row opens the win panel at a given current level. The ends of the range are the special
// cases: prev at 1 and next at 40 change nothing, and ok at 40 leads to the menu. That row must
// stay last, as the checks after the loop need its menu and level 40.
TEST_F(GameApp, TheWinPanelsButtons) {
  Start();
  struct Case {
    const char* button;
    int current;
    int played;  // -1: nothing opens
    const char* panel;
  } cases[] = {{"rs_again", 7, 7, "Gameplay"}, {"prev", 7, 6, "Gameplay"},
               {"prev", 1, -1, "Win"},         {"next", 7, 8, "Gameplay"},
               {"next", 40, -1, "Win"},        {"ok", 40, -1, "MainMenu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.current));
    PanelManager::Instance()->NewPanel("Win", nullptr);
    Frames(2);
    Player()->SetCurrentLevel(static_cast<std::uint32_t>(c.current));
    // Reset to 0, which is no level, so that a button that starts nothing can be told from one
    // that starts the same level again.
    g_LevelNumber = 0;
    Click(c.button);
    Frames(2);
    EXPECT_EQ(g_LevelNumber, c.played < 0 ? 0 : c.played);
    EXPECT_EQ(Player()->GetCurrentLevel(), c.played < 0 ? c.current : c.played);
    EXPECT_NE(PanelManager::Instance()->FindPanel(c.panel), nullptr);
  }
  // After the last level the menu shows it done and still selected.
  EXPECT_EQ(Player()->GetLevelState(40), 2u);
  EXPECT_EQ(Shown("b_40"), "b_curdone");
  EXPECT_EQ(Shown("b_39"), "b_act");
}

TEST_F(GameApp, TheOptionsSlidersOpenOnTheVolumesWithoutSettingThem) {
  Start();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto same = [](float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b; };
  int changing = 0, committed = 0;
  SignalConnection six, five;
  six.Connect(GetSignal(SIGNAL_SLIDER_CHANGING), [&](SignalValue) { ++changing; });
  five.Connect(GetSignal(SIGNAL_SLIDER_COMMITTED), [&](SignalValue) { ++committed; });
  struct Case {
    const char* what;
    float sound, music;
    float shownSound, shownMusic;
  } cases[] = {{"between the ends", 0.75f, 0.4f, 0.75f, 0.4f},
               {"at the ends", 0.0f, 1.0f, 0.0f, 1.0f},
               // Stored volumes off the track put the thumb at its ends.
               {"past the ends", 1.5f, -0.5f, 1.0f, 0.0f},
               {"not a number", nan, 0.4f, 0.0f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundManager::Instance()->SetMasterVolume(c.sound);
    MusicManager::Instance()->SetVolume(c.music);
    changing = committed = 0;
    PaneObject* pane = PanelManager::Instance()->AddPanel("Options", nullptr);
    ASSERT_NE(pane, nullptr);
    struct Shown {
      const char* name;
      float value;
    } shown[] = {{"snd", c.shownSound}, {"mus_volume", c.shownMusic}, {"track_snd", 0.0f}};
    for (const Shown& s : shown) {
      SCOPED_TRACE(s.name);
      auto* slider = dynamic_cast<PanelControlSliderHor*>(pane->FindChild(s.name, false));
      ASSERT_NE(slider, nullptr);
      EXPECT_EQ(slider->GetValue(), s.value);
      EXPECT_EQ(slider->GetCommittedValue(), s.value);
      EXPECT_EQ(slider->GetThumb()->GetPosition().x, 200.0f * s.value);
    }
    // No slider signal: the sample of signal 5 is not played, and neither
    // volume is set.
    EXPECT_EQ(changing, 0);
    EXPECT_EQ(committed, 0);
    EXPECT_TRUE(same(SoundManager::Instance()->GetMasterVolume(), c.sound));
    EXPECT_TRUE(same(MusicManager::Instance()->GetVolume(), c.music));
    pane->Close(nullptr);
    Frames(2);
  }

  // A drag that leaves the track springs back to the volume shown.
  SoundManager::Instance()->SetMasterVolume(0.75f);
  PanelManager::Instance()->AddPanel("Options", nullptr);
  Frames(2);
  auto* slider =
      dynamic_cast<PanelControlSliderHor*>(PanelManager::Instance()->FindControl("snd", true));
  ASSERT_NE(slider, nullptr);
  // The track's left end, and its height, stand 10 pixels into the thumb.
  const math::vector2 left = slider->GetWorldPosition() + math::vector2(10.0f, 10.0f);
  mouse_->position = left + math::vector2(40.0f, 0.0f);
  mouse_->down = true;
  Frame();
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.2f);
  mouse_->position = left + math::vector2(40.0f, 100.0f);
  Frame();
  EXPECT_EQ(slider->GetValue(), 0.75f);
  EXPECT_EQ(SoundManager::Instance()->GetMasterVolume(), 0.75f);
  mouse_->down = false;
  Frame();
  EXPECT_EQ(SoundManager::Instance()->GetMasterVolume(), 0.75f);
}

TEST_F(GameApp, ADigitKeySetsTheLevelNumberOnly) {
  Start();
  Player()->SetCurrentLevel(3);
  HWND window = app_->GetWindow();
  platformtest::Key(window, '7', true);
  platformtest::Key(window, '7', false);
  platformtest::Key(window, 'A', true);
  platformtest::Key(window, 'A', false);
  // Posted after the keys, so Run handles them before it ends. The letter comes after the digit to
  // show that it does not overwrite the 7.
  PostQuitMessage(0);
  app_->Run();
  EXPECT_EQ(g_LevelNumber, 7);
  EXPECT_EQ(Player()->GetCurrentLevel(), 3);
}

TEST_F(GameApp, SigtermSavesThePlayer) {
  Start();
  // The change is made in memory only; finding it in the file at 8 + 9 * 4 = 44 proves that Run
  // saved it on the way out.
  Player()->SetLevelState(9, 2);
  platformtest::Quit();
  PostQuitMessage(0);
  app_->Run();
  EXPECT_EQ(Word(PlayerFile(), 8 + 9 * 4), kTwo);
}

TEST_F(GameApp, TheWebLinkOpensOnlyWebAddressesWithTheDesktopsOpener) {
  Start();
  PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  // An opener of the test's own that writes down what it was given.
  const std::string bin = dir_ + "/bin", opened = dir_ + "/opened.txt";
  // The script notes the number of arguments and the first of them, so a leading 1 shows that the
  // address arrived whole. It needs nothing from PATH, which is cut down to this one folder below.
  Put("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + opened + "\"\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string, because the pointer from getenv may not survive the setenv calls that
  // follow.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  auto strings = [&](const std::u16string& url) {
    // The text is UTF-16 with a byte order mark, written as it lies in memory, two bytes a unit.
    // The hex escape ends at the I, which is no hex digit; a key starting with A to F would be
    // swallowed by it.
    std::u16string text = u"\xFEFFID_URL;" + url + u"\n";
    Put("strings.txt", std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    ASSERT_TRUE(PanelManager::Instance()->LoadLocalisation("strings.txt"));
  };
  setenv("PATH", bin.c_str(), 1);
  // The upper-case scheme is among them because the match is case-sensitive, and the empty string
  // because a missing address must not start the opener either.
  for (const char16_t* refused :
       {u"file:///etc/passwd", u"HTTP://x", u"javascript:x", u"/usr/bin/xterm", u""}) {
    strings(refused);
    Click("site");
  }
  EXPECT_TRUE(Logged("url refused:file:///etc/passwd"));
  EXPECT_TRUE(Logged("url refused:/usr/bin/xterm"));
  // The space and the shell characters have to come out unchanged, which they would not if a shell
  // split or expanded the address.
  strings(u"https://example.org/a b$(reboot)&x=`id`");
  Click("site");
  // The opener runs on its own; its line shows when it has run.
  for (int i = 0; i < 3000 && testenv::ReadFile(opened).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(testenv::ReadFile(opened), "1|https://example.org/a b$(reboot)&x=`id`\n");

  // Without an opener on the machine it is a logged failure.
  setenv("PATH", (dir_ + "/nowhere").c_str(), 1);
  strings(u"http://example.org/");
  Click("site");
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(Logged("Can't open url:http://example.org/"));
}

TEST_F(GameApp, PostedClicksAndADragPlayTheFirstLevel) {
  Start(false);
  PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  Step(4);
  // b_01 stands at (140, 100), 20 pixels square.
  PostClick(150, 110);
  EXPECT_EQ(Shown("b_01"), "b_cur");
  EXPECT_EQ(Player()->GetCurrentLevel(), 1);
  PostClick(150, 110);
  Step(4);
  ASSERT_NE(Holder(), nullptr);
  kesLevel* level = Holder()->GetLevel();
  ASSERT_NE(level, nullptr);
  // The chip follows the pointer and turns once, past the end of its
  // animation, and it settles back.
  kesChip* chip = level->ChipAt(0, 0);
  PostDrag(chip);
  EXPECT_EQ(chip->GetValue(), 1);
  EXPECT_FLOAT_EQ(chip->GetFrame(), 10.0f);
}

// A press and its release posted before one frame, as a quick click or a
// touchpad's tap comes: the level button is clicked and the chip taken (a
// press in one frame, the release in the next), not passed over.
TEST_F(GameApp, AClickWithinOneFrameSelectsALevelAndTakesAChip) {
  Start(false);
  PanelManager::Instance()->NewPanel("MainMenu", nullptr);
  Step(4);
  HWND window = app_->GetWindow();
  // b_02 stands at (180, 100); the pointer rests on it first.
  platformtest::MouseMove(window, 190, 110);
  Step(2);
  platformtest::MouseButton(window, 0, true);
  platformtest::MouseButton(window, 0, false);
  Step(2);
  EXPECT_EQ(Shown("b_02"), "b_cur");
  EXPECT_EQ(Player()->GetCurrentLevel(), 2);

  PostClick(150, 110);
  PostClick(150, 110);
  Step(4);
  ASSERT_NE(Holder(), nullptr);
  kesLevel* level = Holder()->GetLevel();
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(1, 0);
  const math::vector2 at = chip->GetWorldPosition();
  platformtest::MouseMove(window, static_cast<int>(at.x), static_cast<int>(at.y));
  Step(2);
  platformtest::MouseButton(window, 0, true);
  platformtest::MouseButton(window, 0, false);
  Step();
  EXPECT_EQ(level->GetPressedChip(), chip);
  Step(2);
  EXPECT_EQ(level->GetPressedChip(), nullptr);
  // A click turns nothing: the chip is at rest as before.
  Step(4);
  EXPECT_EQ(chip->GetValue(), 0);
  EXPECT_FLOAT_EQ(chip->GetFrame(), 10.0f);
  EXPECT_TRUE(level->GetSettling().empty());
}

// SDL takes a second press at one spot within its double-click time
// (500 ms) for a double click; the game takes it for a press all the same.
TEST_F(GameApp, TwoDragsOfOneChipWithinTheDoubleClickTimeTurnItTwice) {
  Start(false);
  kesLevel* level = OpenFirstLevel();
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(0, 0);
  PostDrag(chip);
  ASSERT_EQ(chip->GetValue(), 1);
  PostDrag(chip, 2);
  EXPECT_EQ(chip->GetValue(), 2);
  EXPECT_FLOAT_EQ(chip->GetFrame(), 10.0f);
}
