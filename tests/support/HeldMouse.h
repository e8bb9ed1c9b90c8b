// A mouse for tests and benchmarks: its left button and its position are
// whatever the caller sets; it reads no input of its own.
#pragma once

#include "framework/Mouse.h"
#include "framework/Vector2.h"
#include "platform/Win32.h"

namespace testenv {

struct HeldMouse : Mouse {
  math::vector2 position{0.0f, 0.0f};
  bool down = false;
  void Init(HWND, int, int) override {}
  bool IsDown(int button) override { return button == 0 && down; }
  bool WasReleased(int) override { return false; }
  bool WasDoubleClicked(int) override { return false; }
  bool IsUp(int button) override { return !IsDown(button); }
  bool JustPressed(int) override { return false; }
  bool JustReleased(int) override { return false; }
  const math::vector2& GetPosition() override { return position; }
  const math::vector2& GetRawPosition() override { return position; }
  void SetPosition(const math::vector2& p) override { position = p; }
  void Update() override {}
};

}  // namespace testenv
