#include "tests/e2e/Play.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "tests/support/TestEnv.h"

extern char** environ;

namespace e2e {

// --- input ---------------------------------------------------------------------------

bool PostedInput::Move(int x, int y) {
  return p_.Ask("move " + std::to_string(x) + " " + std::to_string(y)) == "ok";
}
bool PostedInput::Button(bool down) { return p_.Ask(down ? "press 0" : "release 0") == "ok"; }
bool PostedInput::Click() { return p_.Ask("click 0") == "ok"; }
bool PostedInput::Key(int vk, bool alt) {
  const std::string k = "key " + std::to_string(vk);
  const std::string a = alt ? " alt" : "";
  return p_.Ask(k + " down" + a) == "ok" && p_.Ask(k + " up" + a) == "ok";
}
bool PostedInput::Focus(bool gained) {
  return p_.Ask(std::string("focus ") + (gained ? "1" : "0")) == "ok";
}

ToolInput::ToolInput(XServer& x, Program& p) : x_(x), p_(p) {
  std::string out;
  if (x_.Tool({"search", "--name", "^Kestrune Puzzle$"}, &out)) window_ = out.substr(0, out.find('\n'));
  if (x_.Tool({"search", "--maxdepth", "0", "--name", ""}, &out)) root_ = out.substr(0, out.find('\n'));
  // Without a window manager nothing gives the window the focus; a person's
  // desktop would on the first click.
  if (!window_.empty()) x_.Tool({"windowfocus", "--sync", window_});
}
bool ToolInput::Move(int x, int y) {
  return x_.Tool({"mousemove", "--sync", "--window", window_, std::to_string(x), std::to_string(y)});
}
bool ToolInput::Button(bool down) { return x_.Tool({down ? "mousedown" : "mouseup", "1"}); }
bool ToolInput::Click() { return x_.Tool({"click", "1"}); }
bool ToolInput::Key(int vk, bool alt) {
  std::string name;
  if (vk == 13)
    name = "Return";
  else if (vk == 27)
    name = "Escape";
  else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
    name = std::string(1, static_cast<char>(std::tolower(vk)));
  else
    return false;
  return x_.Tool({"key", alt ? "alt+" + name : name});
}
bool ToolInput::Focus(bool gained) {
  if (gained) return x_.Tool({"windowfocus", "--sync", window_});
  return !root_.empty() && x_.Tool({"windowfocus", root_});
}

// --- the level checker -----------------------------------------------------------------

std::vector<Move> CheckerSolution(const std::string& levelFile) {
  // The checker's report: "<path>: solved in N moves ..." and then the moves.
  std::vector<Move> moves;
  const std::string name = levelFile.substr(levelFile.find_last_of('/') + 1);
  bool inLevel = false;
  for (const std::string& line : testenv::ReadLines(KES_LEVEL_SOLUTIONS)) {
    if (line.rfind("  ", 0) != 0) {
      const std::size_t colon = line.find(':');
      const std::string path = line.substr(0, colon);
      inLevel = colon != std::string::npos && path.size() >= name.size() &&
                path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                line.find("solved in") != std::string::npos;
      continue;
    }
    Move m{};
    if (inLevel && std::sscanf(line.c_str(), "  chip at %d,%d by orient %d", &m.x, &m.y, &m.orient) == 3)
      moves.push_back(m);
  }
  return moves;
}

namespace {

// --- the profile files ---------------------------------------------------------------

struct PlayerRecord {
  bool read = false;
  std::int32_t id = 0;
  std::vector<std::uint32_t> states;
  std::int32_t current = -1;
};

std::uint32_t U32At(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The game's player file: id, a header word, 41 level states, the level
// selected.
PlayerRecord ReadPlayer(const std::string& bytes) {
  PlayerRecord r;
  if (bytes.size() != 4 * (2 + 41 + 1)) return r;
  r.id = static_cast<std::int32_t>(U32At(bytes, 0));
  for (int i = 0; i < 41; ++i) r.states.push_back(U32At(bytes, 8 + 4 * static_cast<std::size_t>(i)));
  r.current = static_cast<std::int32_t>(U32At(bytes, 8 + 4 * 41));
  r.read = true;
  return r;
}

struct CommonRecord {
  bool read = false;
  float sound = -1, music = -1;
  std::int32_t fullScreen = -1, current = -1;
  std::vector<std::string> names;
};

CommonRecord ReadCommon(const std::string& b) {
  CommonRecord r;
  std::size_t at = 0;
  auto u32 = [&](std::uint32_t* v) {
    if (at + 4 > b.size()) return false;
    *v = U32At(b, at);
    at += 4;
    return true;
  };
  std::uint32_t version = 0, pairs = 0, v = 0;
  if (!u32(&version) || version != 3 || !u32(&pairs) || pairs > 1000) return r;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    std::uint32_t len = 0;
    if (!u32(&v) || !u32(&len) || at + len > b.size()) return r;
    at += len;
  }
  std::uint32_t s = 0, m = 0, full = 0, next = 0, copy = 0, cur = 0, count = 0;
  if (!u32(&s) || !u32(&m) || !u32(&full) || !u32(&next) || !u32(&copy) || !u32(&cur) ||
      !u32(&count) || count > 1000)
    return r;
  std::memcpy(&r.sound, &s, 4);
  std::memcpy(&r.music, &m, 4);
  r.fullScreen = static_cast<std::int32_t>(full);
  r.current = static_cast<std::int32_t>(cur);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!u32(&len) || at + len > b.size()) return r;
    r.names.push_back(b.substr(at, len));
    at += len;
  }
  r.read = true;
  return r;
}

// --- the script ----------------------------------------------------------------------

// Frames an input may take to reach the program: a posted one is seen in
// the next, a real tool's goes through an X server that a loaded machine
// may keep waiting while the program runs on. A bound for a failure only.
constexpr int kInputFrames = 1200;

// Lines of the log that tell of a failure.
std::string FailureLines(const std::string& log) {
  std::string bad;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"can't", "can' t", "not found", "refused", "failed", "error"})
      if (lower.find(word) != std::string::npos) {
        bad += line + "\n";
        break;
      }
  }
  return bad;
}

// The panes' names without their marks.
std::vector<std::string> Names(std::vector<std::string> panes) {
  for (std::string& p : panes)
    if (!p.empty() && (p.back() == '+' || p.back() == '-')) p.pop_back();
  return panes;
}

class Script {
 public:
  Script(Program& p, Input& in, const PlaySetup& setup, const std::string& captures,
         PlayResult* result)
      : p_(p), in_(in), setup_(setup), captures_(captures), result_(result) {}

  void Run();
  // The logo skipped, the main menu, and the level opened from it.
  void RunToLevel(int level);
  // The logo skipped, the main menu, the level selected by one click.
  void RunToSelection(int level);

 private:
  void Step(int frames) { ASSERT_GT(p_.Step(frames), 0) << "the program has gone\n" << p_.Errors(); }
  // Steps until the named panel is the only open one at the top and takes
  // input (with nothing closing below it, when `alone`).
  void WaitTop(const std::string& name, bool alone = false, int maxFrames = 900) {
    ASSERT_TRUE(p_.StepUntil(
        [&] {
          const std::vector<std::string> panes = Panes(p_);
          if (panes.empty() || panes.back() != name) return false;
          if (!alone) return true;
          for (const std::string& pane : panes)
            if (pane.back() == '-') return false;
          return true;
        },
        maxFrames, 3))
        << "waiting for " << name << ": " << p_.Ask("panes") << "\n" << p_.Errors();
  }
  // Input made, then frames until the program has seen it: a real input
  // tool's events reach the program when its next pump reads them.
  void MoveTo(int x, int y) {
    {
      // A pointer already there makes no move, as with a real mouse.
      const AppState s = State(p_);
      if (static_cast<int>(s.mouseX) == x && static_cast<int>(s.mouseY) == y) return;
    }
    ASSERT_TRUE(in_.Move(x, y));
    ASSERT_TRUE(p_.StepUntil(
        [&] {
          const AppState s = State(p_);
          return static_cast<int>(s.mouseX) == x && static_cast<int>(s.mouseY) == y;
        },
        kInputFrames, 1))
        << "the mouse did not reach " << x << "," << y << ": " << p_.Ask("state");
  }
  void Press(bool down) {
    ASSERT_TRUE(in_.Button(down));
    ASSERT_TRUE(p_.StepUntil([&] { return State(p_).down == down; }, kInputFrames, 1))
        << "the button did not go " << (down ? "down" : "up") << ": " << p_.Ask("state");
  }
  // The pointer rests a few frames before the press, as a person's does: a
  // button takes the pointer in a frame of its own before it sees a press
  // (a press in the very frame after a click finds it not yet taken).
  void ClickAt(int x, int y) {
    ASSERT_NO_FATAL_FAILURE(MoveTo(x, y));
    ASSERT_NO_FATAL_FAILURE(Step(3));
    ASSERT_NO_FATAL_FAILURE(Press(true));
    ASSERT_NO_FATAL_FAILURE(Press(false));
  }
  void Click(const std::string& control) {
    const Box b = ControlBox(p_, control);
    ASSERT_TRUE(b.found) << control << " " << p_.Ask("panes");
    ASSERT_NO_FATAL_FAILURE(ClickAt(b.cx(), b.cy()));
  }
  void Drag(int x, int y, int dx, int dy, int pieces) {
    ASSERT_NO_FATAL_FAILURE(MoveTo(x, y));
    ASSERT_NO_FATAL_FAILURE(Step(3));
    ASSERT_NO_FATAL_FAILURE(Press(true));
    for (int i = 1; i <= pieces; ++i)
      ASSERT_NO_FATAL_FAILURE(MoveTo(x + dx * i / pieces, y + dy * i / pieces));
    ASSERT_NO_FATAL_FAILURE(Press(false));
  }
  // A level open and at rest.
  Board WaitForBoard(const std::string& kind) {
    Board b;
    EXPECT_TRUE(p_.StepUntil(
        [&] {
          b = LevelBoard(p_);
          return b.kind == kind && b.moving == 0 && !b.paused;
        },
        600, 3))
        << "waiting for a " << kind << " board at rest: " << p_.Ask("level") << " "
        << p_.Ask("panes") << " " << p_.Ask("state");
    return b;
  }
  // One move: the chip at the cell dragged four fifths of a cell the
  // orient's way (which turns it once), then left to settle.
  void PlayMove(const Move& m) {
    const Board b = LevelBoard(p_);
    ASSERT_LT(m.x, b.width);
    ASSERT_LT(m.y, b.height);
    const Chip& c = b.At(m.x, m.y);
    const int d = static_cast<int>(std::lround(0.8 * b.cell));
    const int dx = m.orient == 0 ? d : m.orient == 2 ? -d : 0;
    const int dy = m.orient == 3 ? d : m.orient == 1 ? -d : 0;
    ASSERT_NO_FATAL_FAILURE(Drag(static_cast<int>(c.x), static_cast<int>(c.y), dx, dy, 4));
    ASSERT_TRUE(p_.StepUntil([&] { return LevelBoard(p_).moving == 0; }, 600, 2))
        << p_.Ask("level");
  }
  void Solve(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "/level%03i.xml", level);
    const std::vector<Move> moves = CheckerSolution(setup_.folder + name);
    ASSERT_FALSE(moves.empty()) << "the level checker gave no moves for " << name;
    for (const Move& m : moves) ASSERT_NO_FATAL_FAILURE(PlayMove(m));
    ASSERT_NO_FATAL_FAILURE(WaitTop("Win"));
    for (const Chip& c : LevelBoard(p_).cells) EXPECT_EQ(c.value, 0);
  }
  // The frame now, kept; when a control is named, its box must show
  // something else than in the frame before (its panel has come).
  void Capture(const std::string& what, const std::string& control) {
    const Frame f = Grab(p_, captures_ + "/" + what + ".kesf");
    ASSERT_GT(f.width, 0) << what;
    result_->frames.push_back(f.bytes);
    result_->frameNumbers.push_back(p_.Frame());
    if (!control.empty() && !last_.pixels.empty()) {
      const Box b = ControlBox(p_, control);
      ASSERT_TRUE(b.found) << control;
      EXPECT_GT(ChangedShare(last_, f, static_cast<int>(b.x0), static_cast<int>(b.y0),
                             static_cast<int>(b.x1), static_cast<int>(b.y1)),
                0.2)
          << what << ": " << control << " does not show";
    }
    last_ = f;
  }
  // Nothing wrong in the log, and the profile files as the start wrote them:
  // the game saves only when it ends.
  void CheckOnTheWay(const std::string& step) {
    SCOPED_TRACE(step);
    const std::string log = LogText(setup_.documents);
    EXPECT_EQ(FailureLines(log), "") << log;
    EXPECT_EQ(testenv::ReadFile(ProfilesIn(setup_.documents) + "/Player.prf"), startPlayer_);
    EXPECT_EQ(testenv::ReadFile(ProfilesIn(setup_.documents) + "/common.dat"), startCommon_);
  }

  Program& p_;
  Input& in_;
  const PlaySetup& setup_;
  std::string captures_;
  PlayResult* result_;
  Frame last_;
  std::string startPlayer_, startCommon_;
};

void Script::Run() {
  // The logo, the loading panel, the main menu.
  {
    const std::string log = LogText(setup_.documents);
    EXPECT_EQ(log.rfind("Version:1.3\n", 0), 0u) << log;
    startPlayer_ = testenv::ReadFile(ProfilesIn(setup_.documents) + "/Player.prf");
    startCommon_ = testenv::ReadFile(ProfilesIn(setup_.documents) + "/common.dat");
    const PlayerRecord player = ReadPlayer(startPlayer_);
    ASSERT_TRUE(player.read) << "a new player's file";
    EXPECT_EQ(player.states, std::vector<std::uint32_t>(41, 1));
    EXPECT_EQ(player.current, 0);
    const CommonRecord common = ReadCommon(startCommon_);
    ASSERT_TRUE(common.read);
    EXPECT_EQ(common.names, std::vector<std::string>{"Player"});
    // Half way into its fade-in the logo shows, over no panel yet.
    ASSERT_NO_FATAL_FAILURE(Step(30));
    EXPECT_EQ(Panes(p_), std::vector<std::string>{}) << p_.Ask("panes");
    ASSERT_NO_FATAL_FAILURE(Capture("logo", ""));
    EXPECT_GT(ChangedShare(last_, Frame::Filled(last_, last_.At(0, 0)), 0, 0, last_.width,
                           last_.height),
              0.05)
        << "the logo frame is one colour";
  }
  ASSERT_NO_FATAL_FAILURE(ClickAt(512, 384));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true, 1800));
  ASSERT_NO_FATAL_FAILURE(Capture("menu", "b_01"));
  CheckOnTheWay("main menu");
  {
    const WindowState w = Window(p_);
    EXPECT_EQ(w.title, "Kestrune Puzzle");
    EXPECT_FALSE(w.fullscreen);
    EXPECT_GT(w.iconWidth, 0) << "the window has the data set's icon";
    // The pointer: the hand over a button, the arrow beside it.
    const Box b = ControlBox(p_, "b_01");
    ASSERT_TRUE(b.found);
    ASSERT_NO_FATAL_FAILURE(MoveTo(b.cx(), b.cy()));
    ASSERT_NO_FATAL_FAILURE(Step(2));
    EXPECT_EQ(State(p_).cursor, 1);
    EXPECT_EQ(Window(p_).cursor, "custom");
    ASSERT_NO_FATAL_FAILURE(MoveTo(40, 420));
    ASSERT_NO_FATAL_FAILURE(Step(2));
    EXPECT_EQ(State(p_).cursor, 0);
    EXPECT_EQ(Window(p_).cursor, "arrow");
  }

  // Level 1, solved by the checker's moves; the Win panel; "next".
  ASSERT_NO_FATAL_FAILURE(Click("b_01"));
  ASSERT_NO_FATAL_FAILURE(Click("b_01"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  EXPECT_EQ(State(p_).levelNumber, 1);
  ASSERT_NO_FATAL_FAILURE(WaitForBoard("puzzle"));
  ASSERT_NO_FATAL_FAILURE(Capture("level1", "text"));
  CheckOnTheWay("level 1");
  ASSERT_NO_FATAL_FAILURE(Solve(1));
  EXPECT_EQ(Names(Panes(p_)), (std::vector<std::string>{"Gameplay", "Win"}));
  ASSERT_NO_FATAL_FAILURE(Capture("won1", "card"));
  CheckOnTheWay("level 1 won");
  ASSERT_NO_FATAL_FAILURE(Click("next"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  EXPECT_EQ(Names(Panes(p_)), std::vector<std::string>{"Gameplay"});
  EXPECT_EQ(State(p_).levelNumber, 2);
  ASSERT_NO_FATAL_FAILURE(WaitForBoard("puzzle"));
  CheckOnTheWay("level 2");

  // A flip-flop level, opened while the window is in the background: play
  // would start behind it, so the pause panel comes first.
  ASSERT_NO_FATAL_FAILURE(Click("menu"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true));
  ASSERT_TRUE(in_.Focus(false));
  ASSERT_TRUE(p_.StepUntil([&] { return !State(p_).active; }, kInputFrames, 1)) << p_.Ask("state");
  ASSERT_NO_FATAL_FAILURE(Click("b_05"));
  ASSERT_NO_FATAL_FAILURE(Click("b_05"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("GlobalPause"));
  EXPECT_TRUE(LevelBoard(p_).paused);
  ASSERT_NO_FATAL_FAILURE(Capture("paused", "card"));
  ASSERT_TRUE(in_.Focus(true));
  ASSERT_TRUE(p_.StepUntil([&] { return State(p_).active; }, kInputFrames, 1)) << p_.Ask("state");
  ASSERT_NO_FATAL_FAILURE(WaitTop("GlobalPause"));
  ASSERT_NO_FATAL_FAILURE(Click("resume"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  ASSERT_NO_FATAL_FAILURE(WaitForBoard("flipflop"));
  CheckOnTheWay("level 5");
  ASSERT_NO_FATAL_FAILURE(Solve(5));
  // Esc on the Win panel goes on as its recording button does: the level
  // is done, and the next one opens.
  ASSERT_TRUE(in_.Key(27, false));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  EXPECT_EQ(State(p_).levelNumber, 6);
  ASSERT_NO_FATAL_FAILURE(Click("menu"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true));

  // A match-three level: a drag, chips settle, nothing is ever won.
  ASSERT_NO_FATAL_FAILURE(Click("b_10"));
  ASSERT_NO_FATAL_FAILURE(Click("b_10"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  ASSERT_NO_FATAL_FAILURE(WaitForBoard("match"));
  ASSERT_NO_FATAL_FAILURE(PlayMove(Move{2, 2, 0}));
  ASSERT_NO_FATAL_FAILURE(Capture("match", ""));
  ASSERT_NO_FATAL_FAILURE(Step(120));
  EXPECT_EQ(ReadyTop(p_), "Gameplay");
  CheckOnTheWay("level 10");
  ASSERT_NO_FATAL_FAILURE(Click("menu"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true));

  // The options: both volumes down, full screen and back by the check box
  // and by Alt+Enter.
  ASSERT_NO_FATAL_FAILURE(Click("options"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Options"));
  ASSERT_NO_FATAL_FAILURE(Capture("options", "card"));
  // Its fade-in over, the panel as it stands, then both volumes dragged
  // down to a tenth.
  ASSERT_NO_FATAL_FAILURE(Step(30));
  const Frame opened = Grab(p_, captures_ + "/options_open.kesf");
  for (const char* slider : {"snd", "mus"}) {
    const Box b = ControlBox(p_, slider);
    ASSERT_TRUE(b.found) << slider;
    ASSERT_NO_FATAL_FAILURE(Drag(b.cx(), b.cy(), -120, 0, 6));
  }
  // The knobs opened where the stored volumes put them on their tracks:
  // that place is bare once they have been dragged away.
  {
    const Frame set = Grab(p_, captures_ + "/options_set.kesf");
    const CommonRecord start = ReadCommon(startCommon_);
    const std::pair<const char*, float> volumes[] = {{"snd", start.sound}, {"mus", start.music}};
    for (const auto& [slider, volume] : volumes) {
      const Box b = ControlBox(p_, slider);
      const int at = static_cast<int>(std::lround(b.x0 + volume * (b.x1 - b.x0)));
      EXPECT_GT(ChangedShare(opened, set, at - 20, static_cast<int>(b.y0), at + 20,
                             static_cast<int>(b.y1)),
                0.5)
          << slider << " at " << volume;
    }
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "check box" : "Alt+Enter");
    for (const bool full : {true, false}) {
      if (round == 0)
        ASSERT_NO_FATAL_FAILURE(Click("fullscreen"));
      else
        ASSERT_TRUE(in_.Key(13, true));
      ASSERT_TRUE(p_.StepUntil([&] { return Window(p_).fullscreen == full; }, kInputFrames, 1))
          << p_.Ask("window");
      ASSERT_NO_FATAL_FAILURE(Step(2));
      EXPECT_EQ(State(p_).windowed, !full);
      const WindowState w = Window(p_);
      EXPECT_EQ(w.width, 1024);
      EXPECT_EQ(w.height, 768);
      EXPECT_EQ(ReadyTop(p_), "Options");
    }
  }
  ASSERT_NO_FATAL_FAILURE(Click("close"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true));
  CheckOnTheWay("options");

  // Level 40, solved and continued: done, and back to the main menu.
  ASSERT_NO_FATAL_FAILURE(Click("b_40"));
  ASSERT_NO_FATAL_FAILURE(Click("b_40"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
  ASSERT_NO_FATAL_FAILURE(WaitForBoard("puzzle"));
  ASSERT_NO_FATAL_FAILURE(Solve(40));
  ASSERT_NO_FATAL_FAILURE(Capture("won40", "card"));
  ASSERT_NO_FATAL_FAILURE(Click("go_on"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true));
  ASSERT_NO_FATAL_FAILURE(Capture("menu40", "b_40"));
  CheckOnTheWay("level 40 won");

  // "exit", the question, "yes": the program saves and ends with 0.
  ASSERT_NO_FATAL_FAILURE(Click("exit"));
  ASSERT_NO_FATAL_FAILURE(WaitTop("ExitAsk"));
  ASSERT_NO_FATAL_FAILURE(Capture("exitask", "card"));
  const Box yes = ControlBox(p_, "yes");
  ASSERT_TRUE(yes.found);
  ASSERT_NO_FATAL_FAILURE(MoveTo(yes.cx(), yes.cy()));
  ASSERT_NO_FATAL_FAILURE(Step(3));
  // The press ends the program in the frame that sees it.
  ASSERT_TRUE(in_.Button(true));
  p_.Send("step 5");
  int status = 0;
  ASSERT_TRUE(p_.WaitForEnd(&status)) << p_.Errors();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << p_.Errors();

  result_->log = LogText(setup_.documents);
  EXPECT_EQ(FailureLines(result_->log), "") << result_->log;
  // The levels played were loaded, in the order they were played.
  {
    std::vector<std::string> levels;
    std::istringstream in(result_->log);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Loading:level", 0) == 0) levels.push_back(line);
    EXPECT_EQ(levels, (std::vector<std::string>{"Loading:level001.xml...", "Loading:level002.xml...",
                                                "Loading:level005.xml...", "Loading:level006.xml...",
                                                "Loading:level010.xml...", "Loading:level040.xml..."}))
        << result_->log;
  }
  const PlayerRecord player =
      ReadPlayer(testenv::ReadFile(ProfilesIn(setup_.documents) + "/Player.prf"));
  ASSERT_TRUE(player.read);
  std::vector<std::uint32_t> states(41, 1);
  states[5] = 2;
  states[40] = 2;
  EXPECT_EQ(player.states, states);
  EXPECT_EQ(player.current, 40);
  const CommonRecord common =
      ReadCommon(testenv::ReadFile(ProfilesIn(setup_.documents) + "/common.dat"));
  ASSERT_TRUE(common.read);
  EXPECT_GE(common.sound, 0.0f);
  EXPECT_LT(common.sound, ReadCommon(startCommon_).sound);
  EXPECT_GE(common.music, 0.0f);
  EXPECT_LT(common.music, ReadCommon(startCommon_).music);
  EXPECT_EQ(common.fullScreen, 0);
  EXPECT_EQ(common.names, std::vector<std::string>{"Player"});
}

void Script::RunToLevel(int level) {
  ASSERT_NO_FATAL_FAILURE(Step(3));
  ASSERT_NO_FATAL_FAILURE(ClickAt(512, 384));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true, 1800));
  char name[8];
  std::snprintf(name, sizeof name, "b_%02i", level);
  ASSERT_NO_FATAL_FAILURE(Click(name));
  ASSERT_NO_FATAL_FAILURE(Click(name));
  ASSERT_NO_FATAL_FAILURE(WaitTop("Gameplay", true));
}

void Script::RunToSelection(int level) {
  ASSERT_NO_FATAL_FAILURE(Step(3));
  ASSERT_NO_FATAL_FAILURE(ClickAt(512, 384));
  ASSERT_NO_FATAL_FAILURE(WaitTop("MainMenu", true, 1800));
  char name[8];
  std::snprintf(name, sizeof name, "b_%02i", level);
  const Box b = ControlBox(p_, name);
  ASSERT_TRUE(b.found) << name << " " << p_.Ask("panes");
  ASSERT_NO_FATAL_FAILURE(MoveTo(b.cx(), b.cy()));
  ASSERT_NO_FATAL_FAILURE(Step(3));
  ASSERT_TRUE(in_.Click());
  ASSERT_TRUE(p_.StepUntil([&] { return State(p_).selectedLevel == level; }, kInputFrames, 1))
      << "the click on " << name << " was not taken: " << p_.Ask("state");
  // A selection only: the menu stays.
  ASSERT_NO_FATAL_FAILURE(Step(3));
  EXPECT_EQ(ReadyTop(p_), "MainMenu") << p_.Ask("panes");
  ASSERT_EQ(p_.Terminate(), 0) << p_.Errors();
  const PlayerRecord player =
      ReadPlayer(testenv::ReadFile(ProfilesIn(setup_.documents) + "/Player.prf"));
  ASSERT_TRUE(player.read);
  EXPECT_EQ(player.current, level);
}

}  // namespace

void PlayToLevel(Program& p, Input& in, const PlaySetup& setup, int level) {
  PlayResult unused;
  Script script(p, in, setup, "", &unused);
  script.RunToLevel(level);
}

void SelectLevelByOneClick(Program& p, Input& in, const PlaySetup& setup, int level) {
  PlayResult unused;
  Script script(p, in, setup, "", &unused);
  script.RunToSelection(level);
}

void PlayThrough(Program& p, Input& in, const PlaySetup& setup, const std::string& captures,
                 PlayResult* result) {
  Script script(p, in, setup, captures, result);
  script.Run();
}

}  // namespace e2e
