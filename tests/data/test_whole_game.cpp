// The whole game on its shipped data, run in the test's process as the
// program's entry runs it, on the GL device headless, with input posted to
// its window: the logo, the loading bar filling, the menu's forty levels,
// the options, the question before quitting, level 1 played to its win,
// the pause panel, every other level loaded through the gameplay panel,
// the menu showing the progress, and the player's file written on the way
// out. The log holds no line of a file that could not be had. Esc on the
// win panel goes on with the level kept done.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Profile.h"
#include "framework/Signal.h"
#include "framework/SignalManager.h"
#include "game/kesApplication.h"
#include "game/kesLevel.h"
#include "game/kesProfile.h"
#include "gui/LogoObject.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelControlSliderHor.h"
#include "gui/PanelManager.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/scene/Model.h"
#include "tests/data/DataSetFixture.h"
#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"
#include "tools/screenshots/GameRun.h"

namespace {

using gamerun::GameRun;

std::string ButtonName(int level) {
  char name[8];
  std::snprintf(name, sizeof name, "b_%02i", level);
  return name;
}

// The model a control shows; "" for none.
std::string Shown(const char* control) {
  Model* m = GameRun::Control(control);
  if (!m || m->GetModelId() < 0) return "";
  return Gfx::Instance()->GetModelName(static_cast<std::uint32_t>(m->GetModelId()));
}

std::string Music() { return MusicManager::Instance()->GetCurrentName(); }

kesProfile* Player() { return dynamic_cast<kesProfile*>(Profile::Instance()->GetCurrentProfile()); }

// The log's lines that tell of something the data lacks.
std::vector<std::string> Complaints(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : testenv::ReadLines(log)) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("can't") != std::string::npos || lower.find("not found") != std::string::npos ||
        lower.find("exist") != std::string::npos)
      out.push_back(line);
  }
  return out;
}

class WholeGame : public ::testing::Test {
 protected:
  void SetUp() override {
    documents = testenv::MakeTempDir("documents");
    run = std::make_unique<GameRun>(datatest::DataTree(), documents);
    ASSERT_TRUE(run->Start()) << run->Error();
  }
  void TearDown() override { run.reset(); }

  // Frames until the panel is open and its fade-in over.
  void Open(const char* panel) {
    ASSERT_TRUE(run->WaitForPanel(panel)) << panel;
    run->Step(GameRun::kFramesPerSecond / 2);
  }
  // The control's slider dragged from its thumb to that share of its track.
  void Slide(const char* name, float share) {
    auto* slider = dynamic_cast<PanelControlSliderHor*>(GameRun::Control(name));
    ASSERT_NE(slider, nullptr) << name;
    const math::vector2 thumb = slider->GetWorldPosition();
    run->Drag(thumb, thumb + math::vector2(share * slider->GetTrackLength(), 0.0f));
  }
  void PlaySolution(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "level%03i.xml", level);
    levelcheck::Level checked;
    ASSERT_TRUE(levelcheck::ReadLevel(name, checked));
    levelcheck::Build(checked);
    levelcheck::Shuffle(checked);
    const levelcheck::Solution s = levelcheck::Solve(checked, 1000000);
    ASSERT_TRUE(s.solved);
    for (const levelcheck::Move& m : s.path) {
      const levelcheck::Chip& c = checked.chips[static_cast<std::size_t>(m.chip)];
      ASSERT_TRUE(run->TurnChip(c.x, c.y, m.orient));
    }
  }

  std::string documents;
  std::unique_ptr<GameRun> run;
};

TEST_F(WholeGame, FromTheLogoThroughEveryPanelAndLevelToTheSavedProgress) {
  // The logo first, alone on the stack; a click while it holds skips it.
  run->Step(GameRun::kFramesPerSecond * 2);
  ASSERT_EQ(PanelManager::Instance()->GetStack().size(), 1u);
  EXPECT_NE(dynamic_cast<LogoObject*>(PanelManager::Instance()->GetStack()[0].pane), nullptr);
  run->Click(math::vector2(512.0f, 384.0f));

  // The loading bar takes a value for each picture, rising to full.
  std::vector<float> progress;
  SignalConnection bar;
  bar.Connect(GetSignal(SIGNAL_PROGRESS_SET), [&progress](SignalValue v) {
    progress.push_back(reinterpret_cast<PanelControlProgress*>(v)->GetValue());
  });
  Open("MainMenu");
  bar.Disconnect();
  ASSERT_GE(progress.size(), 20u);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 1.0f);

  EXPECT_EQ(Music(), "menu");

  // Forty open levels for a new player.
  for (int n = 1; n <= 40; ++n) EXPECT_EQ(Shown(ButtonName(n).c_str()), "b_act") << n;
  EXPECT_EQ(GameRun::Control("b_41"), nullptr);

  // The options: both volumes from their sliders, and the window mode.
  ASSERT_TRUE(run->ClickControl("options"));
  Open("Options");
  Slide("snd", 0.5f);
  EXPECT_NEAR(SoundManager::Instance()->GetMasterVolume(), 0.5f, 0.02f);
  Slide("mus", 0.25f);
  EXPECT_NEAR(MusicManager::Instance()->GetVolume(), 0.25f, 0.02f);
  auto* full = dynamic_cast<PanelControlCheckBox*>(GameRun::Control("fullscreen"));
  ASSERT_NE(full, nullptr);
  ASSERT_TRUE(run->ClickControl("fullscreen"));
  run->Step(10);
  EXPECT_TRUE(full->IsChecked());
  EXPECT_FALSE(Gfx::Instance()->IsWindowed());
  EXPECT_FALSE(run->App()->IsWindowed());
  // Opened again in full screen, the box says so, and takes the window back.
  run->PressKey(VK_ESCAPE);
  Open("MainMenu");
  ASSERT_TRUE(run->ClickControl("options"));
  Open("Options");
  full = dynamic_cast<PanelControlCheckBox*>(GameRun::Control("fullscreen"));
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->IsChecked());
  ASSERT_TRUE(run->ClickControl("fullscreen"));
  run->Step(10);
  EXPECT_FALSE(full->IsChecked());
  EXPECT_TRUE(Gfx::Instance()->IsWindowed());
  EXPECT_TRUE(run->App()->IsWindowed());
  run->PressKey(VK_ESCAPE);
  Open("MainMenu");
  EXPECT_EQ(PanelManager::Instance()->FindPanel("Options"), nullptr);

  // Esc asks before quitting; "Stay" goes back.
  run->PressKey(VK_ESCAPE);
  Open("ExitAsk");
  ASSERT_TRUE(run->ClickControl("no"));
  Open("MainMenu");

  // Level 1: selected, started, played to its win.
  ASSERT_TRUE(run->ClickControl("b_01"));
  EXPECT_EQ(Shown("b_01"), "b_cur");
  ASSERT_TRUE(run->ClickControl("b_01"));
  Open("Gameplay");
  EXPECT_EQ(Music(), "play");
  ASSERT_NE(GameRun::Level(), nullptr);
  EXPECT_TRUE(GameRun::Level()->IsHelp());
  run->PressKey('H');
  EXPECT_TRUE(GameRun::Level()->IsDigits());
  PlaySolution(1);
  Open("Win");
  EXPECT_TRUE(IsGlobalPaused());
  EXPECT_EQ(Music(), "play");

  // Going on while the window is in the background: the next level opens
  // paused under the pause panel, which lets play go on.
  platformtest::Focus(run->App()->GetWindow(), false);
  run->Step(2);
  run->PressKey(VK_RETURN);
  Open("GlobalPause");
  EXPECT_EQ(Player()->GetLevelState(1), 2u);
  EXPECT_EQ(Player()->GetCurrentLevel(), 2);
  EXPECT_TRUE(IsGlobalPaused());
  platformtest::Focus(run->App()->GetWindow(), true);
  ASSERT_TRUE(run->ClickControl("resume"));
  run->Step(GameRun::kFramesPerSecond / 2);
  EXPECT_EQ(PanelManager::Instance()->FindPanel("GlobalPause"), nullptr);
  EXPECT_FALSE(IsGlobalPaused());

  // Every other level through the gameplay panel's "next" button.
  for (int n = 3; n <= 40; ++n) {
    SCOPED_TRACE(n);
    kesLevel* before = GameRun::Level();
    ASSERT_TRUE(run->ClickControl("next_level"));
    ASSERT_TRUE(run->WaitForPanel("Gameplay"));
    ASSERT_NE(GameRun::Level(), nullptr);
    EXPECT_NE(GameRun::Level(), before);
    EXPECT_EQ(Player()->GetCurrentLevel(), n);
  }
  // Past the last level "next" does nothing; "prev" and "restart" play a
  // level afresh.
  kesLevel* last = GameRun::Level();
  ASSERT_TRUE(run->ClickControl("next_level"));
  run->Step(GameRun::kFramesPerSecond / 2);
  EXPECT_EQ(GameRun::Level(), last);
  EXPECT_EQ(Player()->GetCurrentLevel(), 40);
  ASSERT_TRUE(run->ClickControl("prev_level"));
  ASSERT_TRUE(run->WaitForPanel("Gameplay"));
  EXPECT_NE(GameRun::Level(), last);
  EXPECT_EQ(Player()->GetCurrentLevel(), 39);
  ASSERT_TRUE(run->ClickControl("next_level"));
  ASSERT_TRUE(run->WaitForPanel("Gameplay"));
  last = GameRun::Level();
  ASSERT_TRUE(run->ClickControl("rs_restart"));
  ASSERT_TRUE(run->WaitForPanel("Gameplay"));
  EXPECT_NE(GameRun::Level(), last);
  EXPECT_EQ(Player()->GetCurrentLevel(), 40);

  // The menu shows level 1 done and level 40 selected.
  ASSERT_TRUE(run->ClickControl("menu"));
  Open("MainMenu");
  EXPECT_EQ(Music(), "menu");
  EXPECT_EQ(Shown("b_01"), "b_done");
  EXPECT_EQ(Shown("b_02"), "b_act");
  EXPECT_EQ(Shown("b_40"), "b_cur");

  // Quitting from the question saves the player.
  ASSERT_TRUE(run->ClickControl("exit"));
  Open("ExitAsk");
  const std::string playerFile = documents + "/ZELT/Kestrune Puzzle/Profiles/Player.prf";
  const std::string before = testenv::ReadFile(playerFile);
  ASSERT_TRUE(run->ClickControl("yes"));
  run->Close();
  const std::string saved = testenv::ReadFile(playerFile);
  ASSERT_EQ(saved.size(), 176u);
  EXPECT_NE(saved, before);
  EXPECT_EQ(saved.substr(12, 4), std::string("\x02\x00\x00\x00", 4));    // level 1 done
  EXPECT_EQ(saved.substr(172, 4), std::string("\x28\x00\x00\x00", 4));  // level 40 selected

  EXPECT_EQ(Complaints(run->LogPath()), std::vector<std::string>{});
}

TEST_F(WholeGame, EscOnTheWinPanelGoesOnWithTheLevelDoneInTheSavedFile) {
  run->Step(GameRun::kFramesPerSecond * 2);
  run->Click(math::vector2(512.0f, 384.0f));
  Open("MainMenu");
  ASSERT_TRUE(run->ClickControl("b_01"));
  ASSERT_TRUE(run->ClickControl("b_01"));
  Open("Gameplay");
  PlaySolution(1);
  Open("Win");
  run->PressKey(VK_ESCAPE);
  Open("Gameplay");
  EXPECT_EQ(PanelManager::Instance()->FindPanel("Win"), nullptr);
  EXPECT_EQ(Player()->GetLevelState(1), 2u);
  EXPECT_EQ(Player()->GetCurrentLevel(), 2);
  run->Close();
  const std::string saved =
      testenv::ReadFile(documents + "/ZELT/Kestrune Puzzle/Profiles/Player.prf");
  ASSERT_EQ(saved.size(), 176u);
  EXPECT_EQ(saved.substr(12, 4), std::string("\x02\x00\x00\x00", 4));   // level 1 done
  EXPECT_EQ(saved.substr(172, 4), std::string("\x02\x00\x00\x00", 4));  // level 2 selected
}

}  // namespace
