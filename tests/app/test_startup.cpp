// The real program started on a configuration of the test's own, from a
// folder that holds the program and its "Data" beside it: a missing data
// file ends it with the "Error" box and -1; a logo, the loading panel and a
// first panel whose exposure runs "exit" end it by itself with 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/Program.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

struct ProgramRun {
  bool ended = false;
  int status = 0;
  std::string err;
  std::string log;
};

// The program, linked (or copied) into a folder of its own with the files
// given below "Data"; run until it ends by itself.
ProgramRun StartProgram(const std::vector<std::pair<std::string, std::string>>& files) {
  ProgramRun r;
  const std::string dir = testenv::MakeTempDir("program");
  const std::string exe = dir + "/kestrune";
  std::error_code ec;
  std::filesystem::create_hard_link(testenv::ExePath(), exe, ec);
  if (ec) std::filesystem::copy_file(testenv::ExePath(), exe, ec);
  EXPECT_FALSE(ec) << ec.message();
  for (const auto& [name, text] : files) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/Data/" + name).parent_path());
    EXPECT_TRUE(testenv::WriteFile(dir + "/Data/" + name, text));
  }
  const std::string errPath = dir + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return r;
  r.ended = apptest::WaitFor(pid, std::chrono::seconds(90), &r.status);
  if (!r.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &r.status, 0);
  }
  r.err = testenv::ReadFile(errPath);
  r.log = testenv::ReadFile(apptest::ProgramLogPath());
  return r;
}

}  // namespace

TEST(Startup, AMissingDataFileShowsTheErrorAndEndsWithMinusOne) {
  const ProgramRun r = StartProgram({{"config.xml", R"(<Config>
      <Initialisation local="EN"/>
      <Data name="Data/missing.xml"/>
      <Data name="Data/never.xml"/>
    </Config>)"}});
  ASSERT_TRUE(r.ended) << r.err;
  ASSERT_TRUE(WIFEXITED(r.status)) << r.err;
  EXPECT_EQ(WEXITSTATUS(r.status), 255);
  EXPECT_NE(r.err.find("Error: can't load data:Data/missing.xml"), std::string::npos) << r.err;
  const std::size_t missing = r.log.find("can't load data:Data/missing.xml\n");
  const std::size_t config = r.log.find("can't load data:Data/config.xml\n");
  EXPECT_NE(missing, std::string::npos) << r.log;
  EXPECT_NE(config, std::string::npos) << r.log;
  EXPECT_LT(missing, config);
  EXPECT_EQ(r.log.find("never.xml"), std::string::npos) << r.log;
}

TEST(Startup, LogoLoadingAndTheFirstPanelRunUntilItsButtonExits) {
  const ProgramRun r = StartProgram({
      {"config.xml", R"(<Config>
        <Logo name="Data/logo.png" time="0.3" hold="0.1"/>
        <Initialisation local="EN" fader="1"/>
        <Data name="Data/panels.xml"/>
        <Panel name="First"/>
        <Loading name="Load" val="0"/>
      </Config>)"},
      {"panels.xml", R"(<Panels>
        <Panel name="Load"><PanelControl type="Progress" name="progress"/></Panel>
        <Panel name="First" exposure="0.3">
          <PanelControl type="Button" name="exposure"><Action name="nosuch"/><Action name="exit"/></PanelControl>
        </Panel>
      </Panels>)"},
  });
  ASSERT_TRUE(r.ended) << r.err << r.log;
  ASSERT_TRUE(WIFEXITED(r.status)) << r.err;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err << r.log;
  // The panel file was read once, after the logo: its unknown action is
  // logged once.
  const std::size_t first = r.log.find("Functor action:nosuch not found");
  EXPECT_NE(first, std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("Functor action:nosuch not found", first + 1), std::string::npos) << r.log;
}
