// The program's own mouse cursors 1 to 4: 32 x 32 monochrome hands as
// AND and XOR masks (one bit a pixel, most significant bit leftmost, four
// bytes a row). AND 1 / XOR 0 is transparent, AND 0 / XOR 0 black and
// AND 0 / XOR 1 white.
#pragma once

#include <cstdint>

struct CursorShape {
  static constexpr int kSize = 32;
  static constexpr int kRowBytes = kSize / 8;
  std::uint8_t andMask[kSize * kRowBytes];
  std::uint8_t xorMask[kSize * kRowBytes];
  int hotX = 0, hotY = 0;

  // Whether the pixel is drawn (black or white) rather than transparent.
  bool IsDrawn(int x, int y) const;
  bool IsWhite(int x, int y) const;
};

// 1 hover: a pointing hand; 2 pressed: the same hand two rows lower; 3 busy:
// an open hand; 4 wait: a closed hand. Any other index gives an empty shape.
CursorShape MakeCursorShape(int index);
