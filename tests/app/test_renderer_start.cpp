// The program started headless as a user starts it: after the version head
// its log names the display driver the renderer found, then it goes on to
// its frame loop until it is told to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/Program.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace {

pid_t StartProgram() {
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
  const std::string logPath = apptest::ProgramLogPath();
  const pid_t pid = StartProgram();
  ASSERT_GT(pid, 0);
  std::string log;
  for (int i = 0; i < 1500 && log.find("\nVersion: ") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = testenv::ReadFile(logPath);
  }
  // Let it draw a few frames before it is ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  log = testenv::ReadFile(logPath);
  int status = 0;
  kill(pid, SIGTERM);
  const bool ended = apptest::WaitFor(pid, std::chrono::seconds(5), &status);
  if (!ended) kill(pid, SIGKILL);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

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
