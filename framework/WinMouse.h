// The mouse of the program's window: it takes the mouse messages before the
// window procedure sees them. Every press is seen by a frame: one that the
// button's release follows before the next update is released only at the
// update after the one that sees it, so a quick click (or a touchpad's tap)
// is a press in one frame and a release in the next. A double click's
// second press is a press like any other.
#pragma once

#include <cstdint>

#include "framework/Mouse.h"

class WinMouse : public Mouse {
 public:
  WinMouse();
  ~WinMouse() override;

  void Init(HWND window, int width, int height) override;
  bool IsDown(int button) override { return Valid(button) && down_[button]; }
  bool WasReleased(int button) override { return Valid(button) && released_[button]; }
  bool WasDoubleClicked(int button) override { return Valid(button) && doubleClicked_[button]; }
  bool IsUp(int button) override { return !IsDown(button); }
  // A press is an edge: down now but not in previous_. With down_[1] = 1 and previous_[1] = 0 it
  // is true; once both are 1 it is false, while IsDown stays true.
  bool JustPressed(int button) override {
    return Valid(button) && down_[button] && !previous_[button];
  }
  bool JustReleased(int button) override {
    return Valid(button) && previous_[button] && !down_[button];
  }
  const math::vector2& GetPosition() override;
  const math::vector2& GetRawPosition() override { return position_; }
  void SetPosition(const math::vector2& position) override { position_ = position; }
  void Update() override;

  void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
  bool IsEnabled() const { return enabled_ != 0; }

  void ButtonDown(int button);
  void ButtonUp(int button);
  void ButtonDoubleClick(int button);

  static LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Must agree with the length of the four arrays below, since the queries index them only after
  // this check.
  static bool Valid(int button) { return button >= 0 && button < 4; }

  std::uint8_t down_[4] = {0, 0, 0, 0};
  std::uint8_t previous_[4] = {0, 0, 0, 0};
  std::uint8_t released_[4] = {0, 0, 0, 0};
  std::uint8_t doubleClicked_[4] = {0, 0, 0, 0};
  // A release that came before any update saw its press.
  std::uint8_t releaseWaiting_[4] = {0, 0, 0, 0};
  math::vector2 position_;
  HWND window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint8_t enabled_ = 1;
};
