// The shipped game played through as a person plays it (tests/e2e/Play.h):
// headless with posted input from its folder of loose files, from "kp.dat"
// and from the program with the pack appended, which must give one log and
// the same frames byte for byte; and under a real X server with input from
// a real X input tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "tests/e2e/Play.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/XServer.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

bool RunPackTool(std::vector<std::string> args) {
  args.insert(args.begin(), KES_PACK_TOOL);
  return testenv::RunTool(args) == 0;
}

enum class From { kLoose, kPackFile, kAppended };

// A program folder for the run: the shipped tree loose, or its pack beside
// the program, or the program with the pack behind it. The window's icons
// are the system's resources, read beside the program, never from a pack.
PlaySetup MakeSetup(From from, const std::vector<std::string>& extraEnv = {}) {
  PlaySetup s;
  const std::string loose = MakeProgramFolder(BuiltProgramFolder());
  if (from == From::kLoose) {
    s.folder = loose;
  } else {
    s.folder = testenv::MakeTempDir("packed");
    std::error_code ec;
    fs::copy(loose + "/Resources", s.folder + "/Resources", fs::copy_options::recursive, ec);
    std::vector<std::string> args = {loose, from == From::kPackFile ? s.folder + "/kp.dat"
                                                                     : s.folder + "/kestrune",
                                     "--skip", "kestrune", "--skip", "Resources"};
    if (from == From::kAppended) args.insert(args.end(), {"--append", testenv::ExePath()});
    EXPECT_TRUE(RunPackTool(args));
    if (from == From::kPackFile) fs::create_hard_link(testenv::ExePath(), s.folder + "/kestrune", ec);
    // Nothing of the data loose beside the program (a loose file would win
    // over its entry): every level and picture comes from the pack.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(s.folder)) names.insert(e.path().filename().string());
    const std::set<std::string> expected =
        from == From::kPackFile ? std::set<std::string>{"Resources", "kestrune", "kp.dat"}
                                : std::set<std::string>{"Resources", "kestrune"};
    EXPECT_EQ(names, expected);
  }
  s.exe = s.folder + "/kestrune";
  s.documents = FreshDocuments("docs");
  // A runtime folder of its own: the program's one-at-a-time check is kept
  // there, and the play-throughs of one test run at once.
  const std::string run = testenv::MakeTempDir("run");
  chmod(run.c_str(), 0700);
  s.env = {"XDG_DOCUMENTS_DIR=" + s.documents, "XDG_RUNTIME_DIR=" + run};
  s.env.insert(s.env.end(), extraEnv.begin(), extraEnv.end());
  return s;
}

PlayResult PlayHeadless(From from, const char* what) {
  SCOPED_TRACE(what);
  PlayResult result;
  const PlaySetup s = MakeSetup(from);
  Program p;
  EXPECT_TRUE(p.Start(s.exe, s.env));
  EXPECT_GT(p.FirstFrame(), 0) << p.Errors();
  PostedInput in(p);
  PlayThrough(p, in, s, testenv::MakeTempDir(std::string("frames-") + what), &result);
  return result;
}

TEST(Play, LooseFromItsPackAndAppendedTheGameGivesOneLogAndTheSameFrames) {
  // The three programs play at once, each on its own channel's clock, so
  // that the test takes one play-through's time where cores are free.
  PlayResult results[3];
  {
    std::thread runs[] = {
        std::thread([&] { results[0] = PlayHeadless(From::kLoose, "loose"); }),
        std::thread([&] { results[1] = PlayHeadless(From::kPackFile, "kp.dat"); }),
        std::thread([&] { results[2] = PlayHeadless(From::kAppended, "appended"); })};
    for (std::thread& run : runs) run.join();
  }
  ASSERT_FALSE(HasFatalFailure());
  const PlayResult& loose = results[0];
  ASSERT_FALSE(loose.frames.empty());
  for (int i = 1; i < 3; ++i) {
    const char* what = i == 1 ? "kp.dat" : "appended";
    const PlayResult& packed = results[i];
    EXPECT_EQ(packed.log, loose.log) << what;
    EXPECT_EQ(packed.frameNumbers, loose.frameNumbers) << what;
    ASSERT_EQ(packed.frames.size(), loose.frames.size()) << what;
    for (std::size_t i = 0; i < loose.frames.size(); ++i)
      EXPECT_TRUE(packed.frames[i] == loose.frames[i]) << what << ": frame " << i << " differs";
  }
}

TEST(Play, SigtermDuringALevelSavesAndEndsWithZero) {
  const PlaySetup s = MakeSetup(From::kLoose);
  Program p;
  ASSERT_TRUE(p.Start(s.exe, s.env));
  ASSERT_GT(p.FirstFrame(), 0) << p.Errors();
  PostedInput in(p);
  ASSERT_NO_FATAL_FAILURE(PlayToLevel(p, in, s, 3));
  ASSERT_EQ(LevelBoard(p).kind, "puzzle");
  ASSERT_EQ(p.Terminate(), 0) << p.Errors();
  // The level chosen was saved: the last of the player's file.
  const std::string player = testenv::ReadFile(ProfilesIn(s.documents) + "/Player.prf");
  ASSERT_EQ(player.size(), 4u * 44);
  EXPECT_EQ(player.substr(4 * 43), std::string("\x03\0\0\0", 4));
}

TEST(Play, OneClickWhosePressAndReleaseComeTogetherSelectsALevel) {
  const PlaySetup s = MakeSetup(From::kLoose);
  Program p;
  ASSERT_TRUE(p.Start(s.exe, s.env));
  ASSERT_GT(p.FirstFrame(), 0) << p.Errors();
  PostedInput in(p);
  SelectLevelByOneClick(p, in, s, 2);
}

// The tool presses far faster than a person (the frames wait on it, not on
// real time), so SDL takes many of its presses for the second of a double
// click (two presses within 500 ms and 32 pixels): the game takes them for
// presses all the same.
class UnderARealXServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.Running()) GTEST_SKIP() << "no X server for this test: " << x_.Why();
    if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool (Debian's xdotool) for this test";
    setup_ = MakeSetup(From::kLoose, {"DISPLAY=" + x_.Display(), "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(p_.Start(setup_.exe, setup_.env));
    ASSERT_GT(p_.FirstFrame(), 0) << p_.Errors();
    in_ = std::make_unique<ToolInput>(x_, p_);
    ASSERT_TRUE(in_->Found()) << "no window of the title on the display";
  }
  XServer x_{1024, 768};
  PlaySetup setup_;
  Program p_;
  std::unique_ptr<ToolInput> in_;
};

TEST_F(UnderARealXServer, TheGameIsPlayedWithARealInputTool) {
  PlayResult result;
  PlayThrough(p_, *in_, setup_, testenv::MakeTempDir("frames-x"), &result);
}

TEST_F(UnderARealXServer, OneToolClickSelectsALevel) { SelectLevelByOneClick(p_, *in_, setup_, 2); }

}  // namespace
