// The chips: for each value a picture of 42 frames (21 turning about the
// vertical axis, 21 about the horizontal one), the hint badges, and the board
// tiles under the chips for each of the four cell sizes.
//
// A chip is a cube with rounded edges seen in perspective and lit from the
// upper left. Frame k shows the face that carries the value turned by
// (k - 10) x 9 degrees: frame 10 faces the player, frames 0 and 20 are turned
// fully away. Each frame holds that one face only, cut where its rounded
// edges meet the neighbouring faces, so frame k and frame k +/- 10 of two
// values, drawn at one place, join into one turning cube.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tools/datagen/FontFace.h"
#include "tools/datagen/Image.h"

namespace datagen {

// Side of the cube's face at rest and of one frame's box, in pixels.
constexpr int kChipFace = 52;
constexpr int kChipFrame = 72;
// Frames a row in a chip picture; the turns about the horizontal axis start
// kChipVerticalTop pixels down.
constexpr int kChipFramesPerRow = 7;
constexpr int kChipVerticalTop = 3 * kChipFrame;
// The cell sizes of the four board sizes, and the box of one tile picture.
constexpr int kCellSizes[4] = {78, 70, 62, 54};
constexpr int kTileBox = 90;
// One hint badge's box.
constexpr int kHintBox = 24;

// Chip faces and their frames at any scale, for pictures that show chips
// (the logo, the window icon).
class ChipRenderer {
 public:
  ChipRenderer();
  ~ChipRenderer();
  bool Open(const std::string& boldTypeface);
  // The face that carries a value (100 is the fixed stone chip), drawn
  // larger than it is shown; made once, kept by the renderer.
  const Image& Face(int value);
  // One frame of a face, in a square box of kChipFrame x scale pixels with
  // the cube's centre in the middle; coarser edges unless sharp (for chips
  // that are blurred anyway).
  Image Render(const Image& face, bool vertical, int frame, float scale, bool sharp = true) const;

 private:
  std::unique_ptr<FontFace> digits_, small_;
  std::map<int, Image> faces_;
};

// Writes <folder>/chip_0.png .. chip_9.png, chip_100.png, hints.png and
// tiles.png.
bool WriteChipPictures(const std::string& folder, const std::string& boldTypeface);

}  // namespace datagen
