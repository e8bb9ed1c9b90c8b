// The whole game run in this process, as the program's entry runs it, from
// its own folder of data, with a documents folder of the caller's and on a
// clock that moves 1/60 s a frame. Input is posted to its window as a user
// makes it (the platform's event translation is what the game sees), and a
// presented frame can be read back. Free of any test framework: the
// screenshot tool and the whole-game tests share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/Vector2.h"

class Model;
class PaneObject;
class kesApplication;
class kesLevel;

namespace gamerun {

class GameRun {
 public:
  static constexpr int kFramesPerSecond = 60;

  // programFolder: where the game's data lies (Data/, the level files);
  // documents: the folder the log and the profiles go below. Nothing
  // starts before Start.
  GameRun(std::string programFolder, std::string documents);
  // Ends the run: the singletons go as at the program's end; the current
  // folder, the clock and the documents folder of the environment are
  // given back.
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The start-up as the entry function runs it; false with the reason in
  // Error().
  bool Start();
  const std::string& Error() const { return error_; }
  kesApplication* App() const { return app_; }

  // One frame each: the window's messages, then the program's own step.
  void Step(int frames = 1);
  // Frames until `done` holds, at most `seconds` of them; whether it held.
  bool StepUntil(const std::function<bool()>& done, float seconds);
  float Seconds() const { return static_cast<float>(frames_) / kFramesPerSecond; }

  // The open panel of that name once it is done opening; null before.
  static PaneObject* ReadyPanel(const char* name);
  // Frames until that panel is open and ready for input (its fade-in and
  // enable time over), at most `seconds`.
  bool WaitForPanel(const char* name, float seconds = 10.0f);
  // The control of the open panels whose name begins with `prefix`.
  static Model* Control(const char* prefix);
  // Where a control stands on screen: the middle of its world bounds.
  static math::vector2 CentreOf(Model* control);
  // The level being played; null when none.
  static kesLevel* Level();

  // The pointer moves there, then the left button goes down and up, each
  // seen in a frame of its own.
  void PointAt(const math::vector2& at);
  void Click(const math::vector2& at);
  // False when no open panel has the control.
  bool ClickControl(const char* prefix);
  // The left button pressed at `from`, the pointer moved to `to` and the
  // button let go there, each seen in frames of their own.
  void Drag(const math::vector2& from, const math::vector2& to);
  // A key pressed and released (a virtual-key code).
  void PressKey(int key);
  // The chip at the board cell dragged by a player for one turn with the
  // orient (0 right, 1 up, 2 left, 3 down), let go past the point where it
  // runs on to the turn, and left to settle. False when the cell has no
  // chip or the chip does not come to rest.
  bool TurnChip(int x, int y, int orient);

  // The next frame as it is presented: ARGB, rows from the top.
  std::vector<std::uint32_t> Capture(int* width, int* height);

  std::string LogPath() const;
  // The window's close button, then the frame loop until the window is
  // gone (the player's file is written on the way).
  void Close();

 private:
  std::string folder_, documents_, oldFolder_;
  // XDG_DOCUMENTS_DIR before Start set it; a program started later by the
  // same process would otherwise write below this run's documents.
  bool setDocuments_ = false, hadDocuments_ = false;
  std::string oldDocuments_;
  std::string error_;
  kesApplication* app_ = nullptr;
  long frames_ = 0;
};

}  // namespace gamerun
