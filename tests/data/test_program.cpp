// The built program started as a user starts it, from its own folder on
// the shipped data, headless: it reaches the main menu with a clean log,
// SIGTERM ends it through the close path with the player's file written,
// and the next start reads that file's progress and keeps it, also for a
// stored player whose name is no plain word.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/Program.h"
#include "tests/game/ProfileFixture.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

// The renderer names each panel it sets up on the debug output, which the
// program writes to standard error when asked.
constexpr const char* kMenuTrace = "MainMenu x:";

struct ProgramRun {
  bool menu = false;  // the main menu was set up
  bool ended = false;
  int status = 0;
  std::string err;
};

// Starts the program, waits for its main menu, then ends it with SIGTERM.
ProgramRun StartToTheMenuAndEnd(const std::string& errPath) {
  ProgramRun r;
  setenv("KES_DEBUG_OUTPUT", "1", 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string exe = testenv::ExePath();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("KES_DEBUG_OUTPUT");
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return r;
  const apptest::KillOnLeave guard(pid);
  // The logo and the loading come first; a sanitised build on a loaded
  // machine is slow, so the limit only bounds a failure.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!r.menu && std::chrono::steady_clock::now() < end) {
    r.menu = testenv::ReadFile(errPath).find(kMenuTrace) != std::string::npos;
    if (r.menu || waitpid(pid, &r.status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (r.menu) r.ended = apptest::Terminate(pid, &r.status);
  r.err = testenv::ReadFile(errPath);
  return r;
}

std::vector<std::string> Complaints(const std::string& log) {
  std::vector<std::string> out;
  std::string line;
  for (char c : log + "\n") {
    if (c != '\n') {
      line += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (line.find("can't") != std::string::npos || line.find("not found") != std::string::npos ||
        line.find("exist") != std::string::npos)
      out.push_back(line);
    line.clear();
  }
  return out;
}

std::string Word(std::uint32_t v) {
  std::string w(4, '\0');
  for (int i = 0; i < 4; ++i) w[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return w;
}

}  // namespace

TEST(Program, OnTheShippedDataItReachesTheMenuAndKeepsTheProgressFromOneStartToTheNext) {
  const std::string dir = testenv::MakeTempDir("program");
  const std::string player = testenv::ScratchDir() + "/home/Documents/ZELT/Kestrune Puzzle/Profiles/Player.prf";

  const ProgramRun first = StartToTheMenuAndEnd(dir + "/first.txt");
  ASSERT_TRUE(first.menu) << first.err;
  ASSERT_TRUE(first.ended) << first.err;
  ASSERT_TRUE(WIFEXITED(first.status)) << first.err;
  EXPECT_EQ(WEXITSTATUS(first.status), 0) << first.err;
  const std::string log = testenv::ReadFile(apptest::ProgramLogPath());
  EXPECT_NE(log.find("Loading:Data/panels.xml..."), std::string::npos) << log;
  EXPECT_EQ(Complaints(log), std::vector<std::string>{}) << log;

  // A new player: every level open, none selected. Then the progress of a
  // player who has done level 3 and selected level 4, as the game writes it.
  std::string file = testenv::ReadFile(player);
  ASSERT_EQ(file.size(), 176u);
  EXPECT_EQ(file.substr(8 + 3 * 4, 4), Word(1));
  EXPECT_EQ(file.substr(172, 4), Word(0));
  file.replace(8 + 3 * 4, 4, Word(2));
  file.replace(172, 4, Word(4));
  ASSERT_TRUE(testenv::WriteFile(player, file));

  const ProgramRun second = StartToTheMenuAndEnd(dir + "/second.txt");
  ASSERT_TRUE(second.menu) << second.err;
  ASSERT_TRUE(second.ended) << second.err;
  EXPECT_EQ(testenv::ReadFile(player), file);
  const std::string again = testenv::ReadFile(apptest::ProgramLogPath());
  EXPECT_EQ(Complaints(again), std::vector<std::string>{}) << again;
}

// A stored player whose name holds a space, as a common file lists her with
// her file beside it: the start takes her as she is, with no other player
// made, and SIGTERM saves both files as they were.
TEST(Program, APlayerNamedWithASpaceKeepsHerProgressThroughAStartAndSigterm) {
  const std::string dir = testenv::MakeTempDir("program");
  const std::string profiles =
      testenv::ScratchDir() + "/home/Documents/ZELT/Kestrune Puzzle/Profiles";
  std::filesystem::remove_all(profiles);
  const FileBytes common = FileBytes::Common(3, 0, {"Anna Maria"});
  const FileBytes anna = FileBytes::Player(2, {1, 2, 2}, 7);
  ASSERT_TRUE(testenv::WriteFile(profiles + "/common.dat", common.bytes));
  ASSERT_TRUE(testenv::WriteFile(profiles + "/Anna Maria.prf", anna.bytes));

  const ProgramRun run = StartToTheMenuAndEnd(dir + "/run.txt");
  ASSERT_TRUE(run.menu) << run.err;
  ASSERT_TRUE(run.ended) << run.err;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(testenv::ReadFile(profiles + "/common.dat"), common.bytes);
  EXPECT_EQ(testenv::ReadFile(profiles + "/Anna Maria.prf"), anna.bytes);
  EXPECT_FALSE(testenv::FileExists(profiles + "/Player.prf"));
  const std::string log = testenv::ReadFile(apptest::ProgramLogPath());
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  // The first start of another test in this process finds no player.
  std::filesystem::remove_all(profiles);
}
