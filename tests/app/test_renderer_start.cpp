// The program started headless as a user starts it: after the version head
// its log names the display driver the renderer found, and it ends cleanly
// when it is told to.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/app/Program.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

pid_t StartProgram() {
  apptest::RemoveProgramLog();
  pid_t pid = -1;
  const std::string exe = testenv::ExePath();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST(RendererStart, LogNamesTheDriverAfterTheVersionHead) {
  const pid_t pid = StartProgram();
  ASSERT_GT(pid, 0);
  const apptest::KillOnLeave guard(pid);
  // The driver's version is the last of the renderer's three lines; the
  // program is ended once it is there, and its log read when it has ended,
  // so that whatever the rest of its start-up writes is in it.
  bool up = false;
  const std::string early = apptest::WaitForLogLine(pid, "Version: ", &up);
  ASSERT_TRUE(up) << early;
  int status = 0;
  ASSERT_TRUE(apptest::Terminate(pid, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string log = testenv::ReadFile(apptest::ProgramLogPath());

  const std::vector<std::string> lines = Lines(log);
  std::size_t head = lines.size(), driver = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (head == lines.size() && StartsWith(lines[i], "Version:") && !StartsWith(lines[i], "Version: "))
      head = i;
    if (StartsWith(lines[i], "D3D Driver: ")) {
      driver = i;
      break;
    }
  }
  ASSERT_LT(head, lines.size()) << log;
  ASSERT_LT(driver, lines.size()) << log;
  EXPECT_LT(head, driver);
  ASSERT_LT(driver + 2, lines.size()) << log;
  EXPECT_GT(lines[driver].size(), std::string("D3D Driver: ").size()) << log;
  EXPECT_TRUE(StartsWith(lines[driver + 1], "Description: ")) << log;
  EXPECT_GT(lines[driver + 1].size(), std::string("Description: ").size()) << log;
  // Four numbers: product, version, sub-version, build.
  unsigned a, b, c, d;
  char tail;
  EXPECT_EQ(std::sscanf(lines[driver + 2].c_str(), "Version: %u.%u.%u.%u%c", &a, &b, &c, &d, &tail),
            4)
      << lines[driver + 2];
  // The renderer got its device: no start-up failure after the driver lines.
  for (std::size_t i = driver; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find("Can't create"), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find("Can' t"), std::string::npos) << lines[i];
  }
}
