// Helpers for tests that start the program as a user starts it: where its
// log lands below the private home folder, and waits for what it does. Each
// wait is for something the test can see; the limits only bound a failure
// and are generous, since a loaded machine starts a sanitized build slowly.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/TestEnv.h"

namespace apptest {

// Start-up to a given log line, and SIGTERM to the end of the process. The
// three waits of the longest test stay below its time-out (120 s).
constexpr std::chrono::seconds kStartLimit{30};
constexpr std::chrono::seconds kEndLimit{30};

inline std::string ProgramLogPath() {
  return testenv::ScratchDir() + "/home/Documents/ZELT/Kestrune Puzzle/Kestrune Puzzle_log.txt";
}

// Called before a start: the private home is the process's, so the log of
// an earlier case's start is still there, and a wait for one of its lines
// would be over before this start has written any.
inline void RemoveProgramLog() { std::remove(ProgramLogPath().c_str()); }

// Waits up to the given time; true with the status when the child ended.
inline bool WaitFor(pid_t pid, std::chrono::milliseconds limit, int* status) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits until the program's log holds a line that starts with `prefix`, or
// until the child ends or the limit passes; the log as it was last read.
// The renderer names its driver ("D3D Driver: ") only once the window
// exists, so that line tells that the program holds its window.
inline std::string WaitForLogLine(pid_t pid, const std::string& prefix, bool* found,
                                  std::chrono::milliseconds limit = kStartLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string log;
  *found = false;
  for (;;) {
    log = testenv::ReadFile(ProgramLogPath());
    if (log.rfind(prefix, 0) == 0 || log.find("\n" + prefix) != std::string::npos) {
      *found = true;
      return log;
    }
    if (std::chrono::steady_clock::now() >= end) return log;
    // Ended (left waitable for the caller): no more lines come.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return log;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// SIGTERM, then the end of the process within kEndLimit (SIGKILL after
// that); true with the status when it ended by itself.
inline bool Terminate(pid_t pid, int* status) {
  kill(pid, SIGTERM);
  const bool ended = WaitFor(pid, kEndLimit, status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
  }
  return ended;
}

// Kills and reaps a child that is still running when the test leaves,
// so that a failed assertion leaves no program behind (held still or not).
class KillOnLeave {
 public:
  explicit KillOnLeave(pid_t pid) : pid_(pid) {}
  ~KillOnLeave() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  KillOnLeave(const KillOnLeave&) = delete;
  KillOnLeave& operator=(const KillOnLeave&) = delete;

 private:
  pid_t pid_;
};

}  // namespace apptest
