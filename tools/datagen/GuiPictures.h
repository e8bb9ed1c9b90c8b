// The pictures of the panels' controls: buttons in their four looks (normal,
// pointer over it, pressed, disabled), the level buttons, the check box,
// slider and progress bar, and the dialog cards. The model files cut these
// pictures by the boxes given here.
#pragma once

#include <string>

namespace datagen {

// buttons.png. Each look is a box with a margin around the button for its
// shadow and glow; the four looks of a button stand one below the other,
// normal first, except for the round buttons, whose looks stand side by side.
constexpr int kBigButtonW = 240, kBigButtonH = 60, kBigBoxW = 264, kBigBoxH = 84;
constexpr int kSmallButtonW = 150, kSmallButtonH = 52, kSmallBoxW = 174, kSmallBoxH = 76;
constexpr int kRoundButton = 56, kRoundBox = 80;
// Columns: big gold at 0, big slate at kBigBoxW, small slate at 2 kBigBoxW,
// small gold after it. The round buttons (back, forward, close) stand in one
// row from kRoundTop, each button's four looks side by side.
constexpr int kRoundTop = 4 * kBigBoxH;

// levels.png: the level button's four kinds (open, done, selected, selected
// and done) in columns, its four looks in rows; kLevelBox a side.
constexpr int kLevelTile = 76, kLevelBox = 100;

// widgets.png (boxes by their top-left corners):
//   check box looks 56 x 56 at x = 0, 56, 112, 168 (y 0), the tick at 224;
//   slider knob 48 x 48 at (280, 0); screen dimmer 32 x 32 at (336, 0);
//   slider track 360 x 32 at (0, 56); progress track 460 x 48 at (0, 88);
//   progress fill 428 x 22 at (0, 136); its gloss 428 x 22 at (0, 158).
constexpr int kCheckBox = 56;

// dialog_small.png 540 x 340 (a 500 x 300 card), dialog_large.png 640 x 480
// (a 600 x 440 card): each card centred in its picture.

// Each writes its pictures into <folder>: buttons.png; levels.png;
// widgets.png; dialog_small.png and dialog_large.png.
bool WriteButtons(const std::string& folder);
bool WriteLevelButtons(const std::string& folder);
bool WriteWidgets(const std::string& folder);
bool WriteDialogs(const std::string& folder);

}  // namespace datagen
