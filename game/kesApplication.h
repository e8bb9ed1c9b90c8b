// The game's application: the engine's shell with the game's window size,
// its start-up (the profile records, the game's callbacks, the
// configuration, its two signals), the live level that every frame updates
// first, and the save of the current player when the window closes.
#pragma once

#include <cstdint>

#include "framework/Application.h"
#include "framework/Signal.h"
#include "framework/Singleton.h"

class kesLevel;

// The level whose file the next gameplay panel loads; the digit keys and
// the level buttons set it.
extern std::int32_t g_LevelNumber;

class kesApplication : public Application, public Singleton<kesApplication> {
 public:
  // 1024 x 768, vsync, in a window; the version text "1.3".
  kesApplication();
  ~kesApplication() override;

  // The profiles, the engine's start-up ("Can't init app" when it fails),
  // the game's callbacks, the configuration with its logos, signals 20
  // and 19.
  bool OnInit() override;
  // The common profile file and the current player's file.
  void SaveState() override;
  // The renderer updates the screen-mode check boxes itself.
  void OnDeviceReset() override {}
  // Unsmoothed: the timer's clamped raw frame time.
  float GetFrameTime() override;
  // Signals 19 and 20, and the game's animation event names.
  void PreInit() override;
  // '0' to '9' set the level number.
  void OnKeyUp(int key) override;
  // The live level first, with the smoothed frame time; then the frame.
  bool Update() override;

  // Each new level makes itself current; a level going away forgets itself
  // only while it is the current one.
  void SetCurrentLevel(kesLevel* level) { currentLevel_ = level; }
  void ClearCurrentLevel(kesLevel* level);
  kesLevel* GetCurrentLevel() const { return currentLevel_; }

  // Signal 20: play pauses and the "Win" panel opens over the level.
  void OnLevelWonSignal(int value);
  // Signal 19, which nothing raises.
  void EmptyHandler(int value);

 private:
  SignalConnection wonConnection_;
  SignalConnection gameConnection_;
  kesLevel* currentLevel_ = nullptr;
};
