// A mouse moved by hand whose left button is also seen going down and up:
// JustPressed holds for the frame in which the button went down, and
// JustReleased for the one in which it came up. Free of the test framework,
// for the fuzz targets too.
#pragma once

#include "tests/support/HeldMouse.h"

namespace gametest {

struct FrameMouse : testenv::HeldMouse {
  bool before = false;
  bool JustPressed(int button) override { return button == 0 && down && !before; }
  bool JustReleased(int button) override { return button == 0 && !down && before; }
  void Update() override { before = down; }
};

}  // namespace gametest
