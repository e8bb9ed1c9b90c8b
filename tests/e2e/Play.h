// The play-through of the shipped data set as one script over an input: the
// logo skipped by a click, the loading panel to its end, the main menu,
// level 1 solved by the level checker's moves, the Win panel's "next", a
// flip-flop level solved and gone on from by Esc, a match-three level, the
// options (the sliders opening on the volumes, both volumes down, full
// screen and back), level 40 solved and continued to the main menu, and
// "exit" through its question. After each step the log, the pane stack and
// the profile files are checked, and at fixed points a frame is captured
// and compared with the one before in the box of the panel that must show.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/Program.h"
#include "tests/e2e/XServer.h"

namespace e2e {

// How input reaches the program: posted through its channel, or made by a
// real X input tool. Each call only makes the input; the script steps the
// frames that see it.
class Input {
 public:
  virtual ~Input() = default;
  virtual bool Move(int x, int y) = 0;
  virtual bool Button(bool down) = 0;
  // A press and a release of the left button sent together, as a quick
  // click or a touchpad's tap comes.
  virtual bool Click() = 0;
  // A key pressed and let go, by its virtual-key code, with Alt held or not.
  virtual bool Key(int vk, bool alt) = 0;
  // The window gains or loses the keyboard focus.
  virtual bool Focus(bool gained) = 0;
};

class PostedInput : public Input {
 public:
  explicit PostedInput(Program& p) : p_(p) {}
  bool Move(int x, int y) override;
  bool Button(bool down) override;
  bool Click() override;
  bool Key(int vk, bool alt) override;
  bool Focus(bool gained) override;

 private:
  Program& p_;
};

class ToolInput : public Input {
 public:
  // The program's window on the server, found by its title.
  ToolInput(XServer& x, Program& p);
  bool Found() const { return !window_.empty(); }
  bool Move(int x, int y) override;
  bool Button(bool down) override;
  bool Click() override;
  bool Key(int vk, bool alt) override;
  bool Focus(bool gained) override;

 private:
  XServer& x_;
  Program& p_;
  std::string window_;
  std::string root_;
};

struct PlayResult {
  // The frames captured at the fixed points, in order, as the files hold
  // them; and the log at the end.
  std::vector<std::string> frames;
  // The program's frame number at each capture: two runs that took the same
  // steps show the same numbers.
  std::vector<long> frameNumbers;
  std::string log;
};

// Where the program of a run lives and writes.
struct PlaySetup {
  std::string folder;     // the program's folder
  std::string exe;        // the program started
  std::string documents;  // its documents folder
  std::vector<std::string> env;
};

// The whole play-through; gtest failures on the way. `captures` is a
// folder for the frames.
void PlayThrough(Program& p, Input& in, const PlaySetup& setup, const std::string& captures,
                 PlayResult* result);

// From the first frame to the level open and played in: the logo skipped,
// the main menu, the level's button clicked twice.
void PlayToLevel(Program& p, Input& in, const PlaySetup& setup, int level);

// From the first frame to the main menu, then the level's button clicked
// once with the pointer resting on it first, by a click whose press and
// release come together: the level is selected, and the player's file that
// the program saves as SIGTERM ends it keeps it.
void SelectLevelByOneClick(Program& p, Input& in, const PlaySetup& setup, int level);

// The level checker's solution of a level file, as the build had it solve
// the levels the script plays: for each move, the chip's
// column and row and the orient (0 right, 1 up, 2 left, 3 down).
struct Move {
  int x, y, orient;
};
std::vector<Move> CheckerSolution(const std::string& levelFile);

}  // namespace e2e
