// The real program started as a person starts it, in a folder of its own,
// and played through its test control channel (platform/TestControl.h): one
// end of a socket pair is handed to it, and each line sent is answered with
// one line. Every wait here is for an answer or for the process to end; the
// limits only bound a failure, and are generous for a loaded machine.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

constexpr std::chrono::seconds kAnswerLimit{90};
constexpr std::chrono::seconds kEndLimit{60};

// A new folder holding the program (a hard link, or a copy), the files of
// `tree` copied below it when given, and the files named here.
std::string MakeProgramFolder(const std::string& tree,
                              const std::vector<std::pair<std::string, std::string>>& files = {});
// The folder the build placed beside the program: its data tree.
std::string BuiltProgramFolder();
// The documents folder the program of a run writes into, made empty.
std::string FreshDocuments(const std::string& stem);
inline std::string LogPathIn(const std::string& documents) {
  return documents + "/ZELT/Kestrune Puzzle/Kestrune Puzzle_log.txt";
}
inline std::string ProfilesIn(const std::string& documents) {
  return documents + "/ZELT/Kestrune Puzzle/Profiles";
}

class Program {
 public:
  Program() = default;
  // Kills a program still running.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts `exe` with the channel and these variables set as well (NAME=VALUE;
  // XDG_DOCUMENTS_DIR among them, usually). `channel` false starts it
  // without one. False when it could not be started.
  bool Start(const std::string& exe, const std::vector<std::string>& env, bool channel = true);
  pid_t Pid() const { return pid_; }

  // One line sent, its answer not waited for; false when the program has
  // gone.
  bool Send(const std::string& line);
  // One line sent, its answer; "" when the program has gone (or did not
  // answer within the limit).
  std::string Ask(const std::string& line);
  // The program's first frame, which it reports unasked: its number, or -1
  // when the program ends (or fails to show one) first.
  long FirstFrame();
  // "step N": the frame number the program reports; -1 when it has gone.
  long Step(int frames = 1);
  // Steps `stride` frames at a time until the condition holds; false when it
  // does not within `maxFrames`, or the program has gone.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames, int stride = 1);
  long Frame() const { return frame_; }

  // The program's end: true with its exit status (waitpid's) when it ended
  // within the limit; it is killed after that.
  bool WaitForEnd(int* status, std::chrono::milliseconds limit = kEndLimit);
  bool Ended();
  // Running on by itself, as a person's program does, it gets SIGTERM: its
  // exit code when it ended by itself within the limit, else -1.
  int Terminate();
  // What it wrote to standard error so far.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string errPath_;
  std::string ReadAnswer();
  std::string pending_;
  long frame_ = 0;
  bool reaped_ = false;
  int status_ = 0;
};

// --- answers -------------------------------------------------------------------

// The words of an answer after its first.
std::vector<std::string> Words(const std::string& answer);
// "panes ...": the panes, bottom first, with their marks ('+' fading in,
// '-' closing).
std::vector<std::string> Panes(Program& p);
// The top pane when it is open and takes input; "" otherwise.
std::string ReadyTop(Program& p);
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool found = false, enabled = false, active = false;
  int cx() const { return static_cast<int>((x0 + x1) / 2); }
  int cy() const { return static_cast<int>((y0 + y1) / 2); }
};
Box ControlBox(Program& p, const std::string& name);
struct Chip {
  int value = -1;
  float x = 0, y = 0;
};
struct Board {
  std::string kind;  // "" without a level
  int width = 0, height = 0;
  float cell = 0;
  bool paused = false;
  float countdown = 0;
  int moving = 0;
  std::vector<Chip> cells;  // rows from the top; value -1 for an empty cell
  const Chip& At(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
};
Board LevelBoard(Program& p);
struct AppState {
  int cursor = -1;
  bool systemCursor = false, windowed = false, active = false;
  int pauseCounter = 0, levelNumber = 0;
  float mouseX = -1, mouseY = -1;
  bool down = false;
  int selectedLevel = -1;  // the player's; -1 without one
};
AppState State(Program& p);
struct WindowState {
  std::string title;
  bool fullscreen = false;
  int width = 0, height = 0;
  int iconWidth = 0, iconHeight = 0;
  std::string cursor;
};
WindowState Window(Program& p);

// A frame the program captured: width x height ARGB pixels, rows from the top.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::string bytes;  // the file as written
  // A frame of that one's size in one colour.
  static Frame Filled(const Frame& like, std::uint32_t argb) {
    Frame f;
    f.width = like.width;
    f.height = like.height;
    f.pixels.assign(like.pixels.size(), argb);
    return f;
  }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};
// Captures the next frame into `path` and reads it back.
Frame Grab(Program& p, const std::string& path);
// The share (0 to 1) of the box's pixels that differ between two frames.
double ChangedShare(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1);

// The program's log as it stands; it holds no timings, so two runs that
// took the same steps write the same text.
std::string LogText(const std::string& documents);

}  // namespace e2e
