// The program as processes meet it: killed at random moments while it saves
// the profiles, ended by SIGTERM (also while its test channel waits), and
// started a second time while it runs.
// Each run is the real program on a small data set of the tests' own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "framework/Documents.h"
#include "framework/Profile.h"
#include "framework/Singleton.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"
#include "tests/e2e/MenuFixture.h"
#include "tests/e2e/Program.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace e2e;

class Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeProgramFolder("", MenuFiles());
    docs_ = FreshDocuments("docs");
  }
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }

  std::vector<std::string> Env() const { return {"XDG_DOCUMENTS_DIR=" + docs_}; }
  std::string Exe() const { return folder_ + "/kestrune"; }

  // Started and stepped until the main menu takes input.
  void StartToMenu(Program& p) {
    ASSERT_TRUE(p.Start(Exe(), Env()));
    ASSERT_GT(p.FirstFrame(), 0) << p.Errors();
    ASSERT_TRUE(p.StepUntil([&] { return ReadyTop(p) == "MainMenu"; }, 600, 5))
        << p.Ask("panes") << p.Errors();
  }
  // A press and a release at the point, each seen in a frame of its own.
  static void Click(Program& p, int x, int y) {
    ASSERT_EQ(p.Ask("move " + std::to_string(x) + " " + std::to_string(y)), "ok");
    ASSERT_GT(p.Step(1), 0);
    ASSERT_EQ(p.Ask("press 0"), "ok");
    ASSERT_GT(p.Step(1), 0);
    ASSERT_EQ(p.Ask("release 0"), "ok");
    ASSERT_GT(p.Step(1), 0);
  }
  // The profiles as the game loads them at its start, in this process: true
  // when they load, with the current player's selected level.
  bool LoadProfiles(int* currentLevel) {
    g_MakerFolder = "ZELT";
    setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
    Singleton<Profile>::Destroy();
    Profile* p = Profile::Instance();
    p->SetCommonFactory(&NewKesPC);
    p->SetUniqueFactory(&NewKesProfile);
    if (!p->Init("levels/worlds.xml", "Data/Profiles") || !p->Load()) return false;
    *currentLevel = static_cast<kesProfile*>(p->GetCurrentProfile())->GetCurrentLevel();
    return true;
  }
  std::string PlayerFile() const { return testenv::ReadFile(ProfilesIn(docs_) + "/Player.prf"); }
  std::string CommonFile() const { return testenv::ReadFile(ProfilesIn(docs_) + "/common.dat"); }

  std::string folder_, docs_;
};

// The exit button, then "yes" in the panel that asks; the release on "yes"
// is posted but its frame not waited for, since the program ends in it.
void AskToExit(Program& p) {
  ASSERT_EQ(p.Ask("move " + std::to_string(kExitX) + " " + std::to_string(kExitY)), "ok");
  ASSERT_GT(p.Step(1), 0);
  ASSERT_EQ(p.Ask("press 0"), "ok");
  ASSERT_GT(p.Step(1), 0);
  ASSERT_EQ(p.Ask("release 0"), "ok");
  ASSERT_TRUE(p.StepUntil([&] { return ReadyTop(p) == "ExitAsk"; }, 300, 2)) << p.Ask("panes");
  const Box yes = ControlBox(p, "yes");
  ASSERT_TRUE(yes.found);
  ASSERT_EQ(p.Ask("move " + std::to_string(yes.cx()) + " " + std::to_string(yes.cy())), "ok");
  ASSERT_GT(p.Step(1), 0);
  ASSERT_EQ(p.Ask("press 0"), "ok");
  ASSERT_GT(p.Step(1), 0);
  ASSERT_EQ(p.Ask("release 0"), "ok");
}

TEST_F(Processes, KillsAtRandomMomentsOfTheSavesNeverLeaveAProfileThatFailsToLoad) {
  // One whole save first: how long the program takes from the release on
  // "yes" to its end bounds the moments the kills are spread over.
  std::chrono::steady_clock::duration saveTime{};
  {
    Program p;
    ASSERT_NO_FATAL_FAILURE(StartToMenu(p));
    ASSERT_NO_FATAL_FAILURE(Click(p, LevelButtonX(2), kLevelButtonY));
    ASSERT_NO_FATAL_FAILURE(AskToExit(p));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.Send("step 1"));
    int status = 0;
    ASSERT_TRUE(p.WaitForEnd(&status));
    saveTime = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << p.Errors();
  }
  int level = -1;
  ASSERT_TRUE(LoadProfiles(&level));
  ASSERT_EQ(level, 2);

  // The save itself takes the first few milliseconds of that time, the
  // shutdown the rest: the moments are spread evenly on a log scale, from
  // 0.1 ms to the whole time, so that most land in or near the save.
  std::mt19937 random(20);
  const double whole = std::chrono::duration<double, std::micro>(saveTime).count();
  std::uniform_real_distribution<double> exponent(std::log(100.0), std::log(std::max(whole, 200.0)));
  int keptTheOld = 0, tookTheNew = 0;
  constexpr int kRuns = 24;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int before = level;
    const int chosen = 1 + (before % 5);  // never the level selected now
    Program p;
    ASSERT_NO_FATAL_FAILURE(StartToMenu(p));
    const std::string log = LogText(docs_);
    EXPECT_EQ(log.find("Profile file refused"), std::string::npos) << log;
    ASSERT_NO_FATAL_FAILURE(Click(p, LevelButtonX(chosen), kLevelButtonY));
    ASSERT_NO_FATAL_FAILURE(AskToExit(p));
    // "step" is sent and not answered: the save runs in that frame.
    const auto wait = std::chrono::duration<double, std::micro>(std::exp(exponent(random)));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.Send("step 1"));
    while (std::chrono::steady_clock::now() - start < wait) {
    }
    if (!p.Ended()) kill(p.Pid(), SIGKILL);
    int status = 0;
    ASSERT_TRUE(p.WaitForEnd(&status));
    ASSERT_TRUE(LoadProfiles(&level)) << "the profiles fail to load after a kill";
    EXPECT_TRUE(level == before || level == chosen) << level;
    (level == before ? keptTheOld : tookTheNew) += 1;
  }
  // Kills landed before the new file took the old one's place and after.
  EXPECT_GT(keptTheOld, 0);
  EXPECT_GT(tookTheNew, 0);
}

TEST_F(Processes, SigtermSavesAndEndsWithZero) {
  Program p;
  ASSERT_NO_FATAL_FAILURE(StartToMenu(p));
  ASSERT_NO_FATAL_FAILURE(Click(p, LevelButtonX(4), kLevelButtonY));
  ASSERT_EQ(p.Terminate(), 0) << p.Errors();
  int level = -1;
  ASSERT_TRUE(LoadProfiles(&level));
  EXPECT_EQ(level, 4);
}

// The peer never says a word: the program shows its first frame and waits
// for a line. SIGTERM still ends it through its close, which saves.
TEST_F(Processes, SigtermWhileTheChannelWaitsSavesAndEndsWithZero) {
  Program p;
  ASSERT_TRUE(p.Start(Exe(), Env()));
  ASSERT_GT(p.FirstFrame(), 0) << p.Errors();
  // Only the save at the end can bring these back.
  std::filesystem::remove(ProfilesIn(docs_) + "/Player.prf");
  std::filesystem::remove(ProfilesIn(docs_) + "/common.dat");
  ASSERT_EQ(kill(p.Pid(), SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(p.WaitForEnd(&status)) << p.Errors();
  ASSERT_TRUE(WIFEXITED(status)) << status << p.Errors();
  EXPECT_EQ(WEXITSTATUS(status), 0) << p.Errors();
  int level = -1;
  ASSERT_TRUE(LoadProfiles(&level));
  EXPECT_EQ(level, 0);
}

TEST_F(Processes, ASecondProgramEndsWith255AndLeavesTheFirstsLogAndProfilesAlone) {
  Program first;
  ASSERT_NO_FATAL_FAILURE(StartToMenu(first));
  ASSERT_NO_FATAL_FAILURE(Click(first, LevelButtonX(3), kLevelButtonY));
  // The first waits for its next line meanwhile, so whatever changes is the
  // second's doing.
  const std::string log = LogText(docs_), player = PlayerFile(), common = CommonFile();
  ASSERT_FALSE(log.empty());
  ASSERT_FALSE(player.empty());

  Program second;
  ASSERT_TRUE(second.Start(Exe(), Env(), false));
  int status = 0;
  ASSERT_TRUE(second.WaitForEnd(&status)) << second.Errors();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(second.Errors().find("Kestrune Puzzle is started"), std::string::npos)
      << second.Errors();
  EXPECT_EQ(LogText(docs_), log);
  EXPECT_EQ(PlayerFile(), player);
  EXPECT_EQ(CommonFile(), common);

  // The first goes on as before, and saves what was chosen in it.
  ASSERT_GT(first.Step(10), 0);
  ASSERT_NO_FATAL_FAILURE(AskToExit(first));
  ASSERT_TRUE(first.Send("step 1"));
  ASSERT_TRUE(first.WaitForEnd(&status));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << first.Errors();
  int level = -1;
  ASSERT_TRUE(LoadProfiles(&level));
  EXPECT_EQ(level, 3);
}

}  // namespace
