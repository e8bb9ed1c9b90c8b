// The program started as a user starts it: its log, the refusal of a second
// instance, and SIGTERM ending it through the close path.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/app/Program.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  int stderrFd = -1;
};

Child Start() {
  Child c;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  const std::string exe = testenv::ExePath();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  if (posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv, environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  c.stderrFd = pipeFd[0];
  return c;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return out;
}

}  // namespace

TEST(Process, SecondInstanceIsRefusedAndSigtermClosesTheFirst) {
  Child first = Start();
  ASSERT_GT(first.pid, 0);
  // The first instance is up once its log is there.
  std::string log;
  for (int i = 0; i < 1000 && log.rfind("Version:", 0) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = testenv::ReadFile(apptest::ProgramLogPath());
  }
  ASSERT_EQ(log.rfind("Version:", 0), 0u) << log;
  // Let it reach its frame loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string before = testenv::ReadFile(apptest::ProgramLogPath());

  Child second = Start();
  ASSERT_GT(second.pid, 0);
  int status = 0;
  ASSERT_TRUE(apptest::WaitFor(second.pid, std::chrono::seconds(30), &status));
  const std::string err = ReadAll(second.stderrFd);
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(err.find("Kestrune Puzzle is started"), std::string::npos) << err;
  EXPECT_EQ(testenv::ReadFile(apptest::ProgramLogPath()), before);

  ASSERT_EQ(kill(first.pid, SIGTERM), 0);
  const bool ended = apptest::WaitFor(first.pid, std::chrono::seconds(2), &status);
  if (!ended) kill(first.pid, SIGKILL);
  const std::string firstErr = ReadAll(first.stderrFd);
  ASSERT_TRUE(ended) << firstErr;
  ASSERT_TRUE(WIFEXITED(status)) << firstErr;
  EXPECT_EQ(WEXITSTATUS(status), 0) << firstErr;
}
