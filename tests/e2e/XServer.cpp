/*
 * Runs a private Xvfb for the lifetime of one object and sends input to it through xdotool. The
 * constructor spawns the server, reads its display number from a pipe and keeps it; a failure on
 * the way leaves the display empty and puts a reason in why_. Tool then spawns one xdotool for a
 * call, with DISPLAY set to that number, and the destructor stops and reaps the server. Both pipes
 * are read by ReadFor against a deadline, so a silent child cannot hang the tests.
 */
#include "tests/e2e/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/e2e/Program.h"

extern char** environ;

namespace e2e {

namespace {

// How long Xvfb may take to name its display, and xdotool to do one thing;
// bounds for a failure on a loaded machine, not waits.
constexpr int kStartMilliseconds = 30000;
constexpr int kToolMilliseconds = 30000;

// Reads what the descriptor gives until it closes or the time is up.
std::string ReadFor(int fd, int milliseconds, bool untilNewline) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (untilNewline && out.find('\n') != std::string::npos) return out;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, so a signal neither cuts
    // the read short nor lengthens it.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream in(path ? path : "/usr/bin:/bin");
  std::string dir;
  // Empty entries are skipped rather than taken for the current folder.
  while (std::getline(in, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

XServer::XServer(int width, int height) {
  if (!OnPath("Xvfb")) {
    why_ = "Xvfb is not installed (Debian's xvfb)";
    return;
  }
  int pipeFd[2];
  if (pipe(pipeFd) != 0) {
    why_ = "no pipe";
    return;
  }
  // Xvfb picks a free display itself and writes its number to the pipe, so
  // tests that run at once never share one.
  const std::string fd = std::to_string(pipeFd[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must stay unchanged until the spawn is
  // done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The server must hold the only write end: with this copy open, an Xvfb that dies early would
  // give no end of file and ReadFor would wait its full 30 seconds.
  close(pipeFd[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipeFd[0]);
    why_ = "Xvfb could not be started";
    return;
  }
  const std::string number = ReadFor(pipeFd[0], kStartMilliseconds, true);
  close(pipeFd[0]);
  // pid_ stays set here, so Running() is false but the destructor still stops the process.
  if (number.empty() || number[0] < '0' || number[0] > '9') {
    why_ = "Xvfb named no display";
    return;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  // A pid of 0 or -1 given to kill would signal a whole group of processes, not one child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    poll(nullptr, 0, 5);
  }
}

bool XServer::Tool(const std::vector<std::string>& args, std::string* out) const {
  if (!Running()) return false;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return false;
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  // An inherited DISPLAY is dropped, so that the variable stands only once in the new environment.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) vars.push_back(*e);
  vars.push_back("DISPLAY=" + display_);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  if (spawned != 0) {
    close(pipeFd[0]);
    return false;
  }
  // The output is drained before the wait, since a child that fills the pipe would block and never
  // exit. Reading and waiting have 30 seconds each.
  const std::string text = ReadFor(pipeFd[0], kToolMilliseconds, false);
  close(pipeFd[0]);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kToolMilliseconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    poll(nullptr, 0, 2);
  }
  // The output is handed over even when xdotool exits with an error; the earlier returns leave
  // *out untouched.
  if (out) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace e2e
