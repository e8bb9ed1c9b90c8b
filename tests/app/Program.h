// Helpers for tests that start the program as a user starts it: where its
// log lands below the private home folder, and waiting for it to end.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/TestEnv.h"

namespace apptest {

inline std::string ProgramLogPath() {
  return testenv::ScratchDir() + "/home/Documents/ZELT/Kestrune Puzzle/Kestrune Puzzle_log.txt";
}

// Waits up to the given time; true with the status when the child ended.
inline bool WaitFor(pid_t pid, std::chrono::milliseconds limit, int* status) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace apptest
