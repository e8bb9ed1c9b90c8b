/*
 * Runs the game as a child process and talks to it over a socket pair, one text line each way.
 * Start spawns it with its own environment and a file for its standard error; Send, Ask and Step
 * then drive it, and WaitForEnd, Ended or the destructor reaps it. The free functions below send
 * one query through Ask and parse the reply into a struct, whose defaults stand when the reply is
 * empty or too short. Answers are matched to lines only by their order, so a line sent with Send
 * leaves its answer for the next read.
 */
#include "tests/e2e/Program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/TestEnv.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

std::string BuiltProgramFolder() { return fs::path(testenv::ExePath()).parent_path().string(); }

std::string MakeProgramFolder(const std::string& tree,
                              const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string dir = testenv::MakeTempDir("program");
  std::error_code ec;
  if (!tree.empty()) {
    for (const auto& entry : fs::directory_iterator(tree, ec)) {
      const std::string name = entry.path().filename().string();
      // The tree beside the built program: its data, not the build's files.
      if (entry.is_directory() && (name == "Data" || name == "Resources"))
        fs::copy(entry.path(), dir + "/" + name, fs::copy_options::recursive, ec);
      else if (entry.is_regular_file() && entry.path().extension() == ".xml")
        fs::copy_file(entry.path(), dir + "/" + name, ec);
    }
  }
  const std::string exe = dir + "/kestrune";
  ec.clear();
  // A hard link cannot cross file systems; the whole file is copied then. Errors of the copies go
  // to ec and are not reported.
  fs::create_hard_link(testenv::ExePath(), exe, ec);
  if (ec) fs::copy_file(testenv::ExePath(), exe, ec);
  for (const auto& [name, text] : files) testenv::WriteFile(dir + "/" + name, text);
  return dir;
}

std::string FreshDocuments(const std::string& stem) { return testenv::MakeTempDir(stem); }

// Once reaped, the pid may belong to another process, so it is signalled only while reaped_ is
// false. The waitpid after the kill keeps a zombie from staying behind.
Program::~Program() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Program::Start(const std::string& exe, const std::vector<std::string>& env, bool channel) {
  int pair[2] = {-1, -1};
  // With close-on-exec the child does not inherit the two original descriptors. If it kept a copy
  // of this side's end, it would not see the channel close.
  if (channel && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // A file needs no reader, where a full pipe would block the child.
  errPath_ = testenv::MakeTempDir("stderr") + "/stderr.txt";
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    // The name is compared with its '=': "DISPLAY=:5" replaces "DISPLAY=:0" but not "DISPLAYX=1".
    // Each entry must hold a '=', or the compared length is 0 and every inherited variable
    // matches.
    for (const std::string& mine : env)
      replaced = replaced || v.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    // An inherited control variable is dropped even without a channel, so the child is not pointed
    // at a descriptor it was not given.
    if (!replaced && v.rfind("KES_TEST_CONTROL=", 0) != 0) vars.push_back(v);
  }
  for (const std::string& mine : env) vars.push_back(mine);
  // The child's end is descriptor 3, whatever number it has here.
  if (channel) vars.push_back("KES_TEST_CONTROL=3");
  std::vector<char*> envp;
  // These pointers go into the strings of vars, which must not change until the spawn is done.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The duplicate does not carry the close-on-exec flag, so descriptor 3 stays open in the new
  // program.
  if (channel) posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
  std::string path = exe;
  char* argv[] = {path.data(), nullptr};
  const int spawned = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (channel) {
    // While this copy of the child's end stayed open, a read here would not report end of file
    // after the child's death.
    close(pair[1]);
    fd_ = pair[0];
  }
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool Program::Send(const std::string& line) {
  if (fd_ < 0) return false;
  const std::string text = line + "\n";
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test
  // process. A partial send counts as failure too.
  if (send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

std::string Program::Ask(const std::string& line) { return Send(line) ? ReadAnswer() : ""; }

std::string Program::ReadAnswer() {
  // Lines already buffered are still handed out after the channel has closed.
  if (fd_ < 0 && pending_.find('\n') == std::string::npos) return "";
  const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
  for (;;) {
    const std::size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string answer = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return answer;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline above decides whether to
    // give up.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return "";
    }
    // One read may bring part of a line or several: "ok\nfra" yields "ok" and keeps "fra" for the
    // next call.
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

long Program::Step(int frames) {
  const std::string answer = Ask("step " + std::to_string(frames));
  if (answer.rfind("frame ", 0) != 0) return -1;
  frame_ = std::atol(answer.c_str() + 6);
  return frame_;
}

long Program::FirstFrame() {
  const std::string answer = ReadAnswer();
  if (answer.rfind("frame ", 0) != 0) return -1;
  frame_ = std::atol(answer.c_str() + 6);
  return frame_;
}

bool Program::StepUntil(const std::function<bool()>& condition, int maxFrames, int stride) {
  // The condition is tested before each step, so one that already holds costs no frame. The stride
  // must be above 0 for the count to advance.
  for (int done = 0; done <= maxFrames; done += stride) {
    if (condition()) return true;
    if (Step(stride) < 0) return false;
  }
  return condition();
}

bool Program::WaitForEnd(int* status, std::chrono::milliseconds limit) {
  // A child can be waited for only once, so later calls answer from the kept status.
  if (reaped_) {
    if (status) *status = status_;
    return true;
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
      if (status) *status = status_;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Past the limit the child is killed and reaped, and the caller's status is left untouched.
  kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  reaped_ = true;
  return false;
}

bool Program::Ended() {
  if (reaped_) return true;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

int Program::Terminate() {
  // The program must be released from stepping before the signal. Death by a signal also gives -1,
  // which no exit code can equal.
  if (Ask("free") != "ok" || kill(pid_, SIGTERM) != 0) return -1;
  int status = 0;
  if (!WaitForEnd(&status) || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Program::Errors() const { return testenv::ReadFile(errPath_); }

// --- answers -------------------------------------------------------------------------

std::vector<std::string> Words(const std::string& answer) {
  // The first word is read and dropped: "panes MainMenu ExitAsk+" gives "MainMenu" and "ExitAsk+".
  std::istringstream in(answer);
  std::vector<std::string> words;
  std::string w;
  in >> w;
  while (in >> w) words.push_back(w);
  return words;
}

std::vector<std::string> Panes(Program& p) { return Words(p.Ask("panes")); }

std::string ReadyTop(Program& p) {
  const std::vector<std::string> panes = Panes(p);
  if (panes.empty()) return "";
  const std::string& top = panes.back();
  return top.back() == '+' || top.back() == '-' ? "" : top;
}

Box ControlBox(Program& p, const std::string& name) {
  Box b;
  const std::vector<std::string> w = Words(p.Ask("control " + name));
  if (w.size() < 6) return b;
  b.x0 = std::stof(w[0]);
  b.y0 = std::stof(w[1]);
  b.x1 = std::stof(w[2]);
  b.y1 = std::stof(w[3]);
  b.enabled = w[4] == "1";
  b.active = w[5] == "1";
  b.found = true;
  return b;
}

Board LevelBoard(Program& p) {
  Board b;
  const std::vector<std::string> w = Words(p.Ask("level"));
  if (w.size() < 7) return b;
  b.kind = w[0];
  b.width = std::stoi(w[1]);
  b.height = std::stoi(w[2]);
  b.cell = std::stof(w[3]);
  b.paused = w[4] == "1";
  b.countdown = std::stof(w[5]);
  b.moving = std::stoi(w[6]);
  for (std::size_t i = 7; i < w.size(); ++i) {
    Chip c;
    const std::size_t at = w[i].find('@'), comma = w[i].find(',');
    if (at != std::string::npos && comma != std::string::npos) {
      c.value = std::stoi(w[i].substr(0, at));
      c.x = std::stof(w[i].substr(at + 1, comma - at - 1));
      c.y = std::stof(w[i].substr(comma + 1));
    }
    b.cells.push_back(c);
  }
  return b;
}

AppState State(Program& p) {
  AppState s;
  const std::vector<std::string> w = Words(p.Ask("state"));
  if (w.size() < 6) return s;
  s.cursor = std::stoi(w[0]);
  s.systemCursor = w[1] == "1";
  s.windowed = w[2] == "1";
  s.active = w[3] == "1";
  s.pauseCounter = std::stoi(w[4]);
  s.levelNumber = std::stoi(w[5]);
  // Shorter answers are accepted: the mouse needs nine words and the selected level ten.
  if (w.size() >= 9) {
    s.mouseX = std::stof(w[6]);
    s.mouseY = std::stof(w[7]);
    s.down = w[8] == "1";
  }
  if (w.size() >= 10) s.selectedLevel = std::stoi(w[9]);
  return s;
}

WindowState Window(Program& p) {
  WindowState s;
  std::string answer = p.Ask("window");
  if (answer.rfind("window ", 0) != 0) return s;
  answer.erase(0, 7);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Split at bars, not blanks, so that a title may hold spaces.
  for (std::size_t bar; (bar = answer.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(answer.substr(start, bar - start));
  parts.push_back(answer.substr(start));
  if (parts.size() < 5) return s;
  s.title = parts[0];
  s.fullscreen = parts[1] == "full";
  std::sscanf(parts[2].c_str(), "%d %d", &s.width, &s.height);
  std::sscanf(parts[3].c_str(), "icon %d %d", &s.iconWidth, &s.iconHeight);
  s.cursor = parts[4].substr(parts[4].find(' ') + 1);
  return s;
}

Frame Grab(Program& p, const std::string& path) {
  Frame f;
  // The request is only acknowledged at first; the file is read after one more frame has been
  // stepped.
  if (p.Ask("grab " + path) != "ok" || p.Step(1) < 0) return f;
  f.bytes = testenv::ReadFile(path);
  if (f.bytes.size() < 12 || f.bytes.compare(0, 4, "KESF") != 0) return f;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Lowest byte first: 80 02 00 00 in hex gives 640. The cast keeps bytes above 127 from being
    // sign-extended.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(f.bytes[at + i]);
    return v;
  };
  const std::uint32_t w = u32(4), h = u32(8);
  // A 2 x 1 frame needs 12 + 8 = 20 bytes. On a mismatch the size stays 0 and pixels stays empty,
  // though bytes is filled.
  if (static_cast<std::uint64_t>(w) * h * 4 != f.bytes.size() - 12) return f;
  f.width = static_cast<int>(w);
  f.height = static_cast<int>(h);
  f.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = u32(12 + 4 * i);
  return f;
}

double ChangedShare(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
  // Frames that cannot be compared count as wholly changed, so a failed grab does not pass for an
  // unchanged picture.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, a.width);
  y1 = std::min(y1, a.height);
  // The box is clipped to the frame first; nothing left of it means no change, and avoids dividing
  // by zero.
  if (x1 <= x0 || y1 <= y0) return 0.0;
  std::size_t changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) changed += a.At(x, y) != b.At(x, y);
  return static_cast<double>(changed) / (static_cast<double>(x1 - x0) * (y1 - y0));
}

std::string LogText(const std::string& documents) {
  return testenv::ReadFile(LogPathIn(documents));
}

}  // namespace e2e
