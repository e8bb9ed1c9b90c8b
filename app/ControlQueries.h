// The program's answers on the test control channel (platform/TestControl.h):
// what a test asks of the game itself between two frames.
//   panes          "panes" and the open panels, bottom first; a name ends in
//                  '+' while its panel still fades in (takes no input yet) and
//                  in '-' while it closes
//   control NAME   "control X0 Y0 X1 Y1 ENABLED ACTIVE" of the first control
//                  of that exact name on the open panels, its box on screen;
//                  "control none" when there is none
//   level          "level none", or "level KIND W H CELL PAUSED COUNTDOWN MOVING"
//                  and then each cell "VALUE@X,Y" (the chip's first value and
//                  its place on screen; "-" for an empty cell), rows from the
//                  top; KIND is puzzle, flipflop or match; CELL is the
//                  cell's width in pixels; COUNTDOWN the time left before a
//                  won level says so; MOVING counts the chips still settling
//   state          "state CURSOR SYSTEM WINDOWED ACTIVE PAUSE LEVELNUMBER X Y DOWN SELECTED":
//                  the cursor shown (0 arrow, 1 over a button, 2 pressed), whether
//                  it is the system's, the window mode, whether the window is
//                  active, the pause counter, the level number the next
//                  gameplay panel loads, where the mouse is and whether its
//                  left button is down, and the player's selected level
#pragma once

#include <string>

std::string AnswerControlQuery(const std::string& line);
