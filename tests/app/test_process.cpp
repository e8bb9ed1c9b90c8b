// The program started as a user starts it: its log, the refusal of a second
// instance, and SIGTERM ending it through the close path.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
  apptest::RemoveProgramLog();
  Child first = Start();
  ASSERT_GT(first.pid, 0);
  const apptest::KillOnLeave firstGuard(first.pid);
  bool up = false;
  const std::string head = apptest::WaitForLogLine(first.pid, "D3D Driver: ", &up);
  ASSERT_TRUE(up) << head;
  ASSERT_EQ(head.rfind("Version:", 0), 0u) << head;
  // The first instance is held still while the second runs: what it goes on
  // writing during the rest of its start-up would otherwise be taken for
  // the second instance's doing.
  int status = 0;
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
  ASSERT_EQ(waitpid(first.pid, &status, WUNTRACED), first.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::string before = testenv::ReadFile(apptest::ProgramLogPath());

  Child second = Start();
  ASSERT_GT(second.pid, 0);
  const apptest::KillOnLeave secondGuard(second.pid);
  const bool secondEnded = apptest::WaitFor(second.pid, apptest::kEndLimit, &status);
  if (!secondEnded) {
    kill(second.pid, SIGKILL);
    waitpid(second.pid, nullptr, 0);
  }
  const std::string err = ReadAll(second.stderrFd);
  ASSERT_TRUE(secondEnded) << err;
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(err.find("Kestrune Puzzle is started"), std::string::npos) << err;
  EXPECT_EQ(testenv::ReadFile(apptest::ProgramLogPath()), before);

  ASSERT_EQ(kill(first.pid, SIGCONT), 0);
  const bool ended = apptest::Terminate(first.pid, &status);
  const std::string firstErr = ReadAll(first.stderrFd);
  ASSERT_TRUE(ended) << firstErr;
  ASSERT_TRUE(WIFEXITED(status)) << firstErr;
  EXPECT_EQ(WEXITSTATUS(status), 0) << firstErr;
}
