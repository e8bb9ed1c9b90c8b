/*
 * Builds the monochrome cursor masks from pictures written as text. MakeCursorShape starts with a
 * fully transparent shape, and Paint then cuts one picture into it at a chosen offset and sets the
 * hot spot. IsDrawn and IsWhite read single pixels back with the same byte and bit arithmetic, so
 * a change to the mask layout has to be made in all three places.
 */
#include "render/device/CursorShapes.h"

#include <cstring>

namespace {

// 'X' black outline, 'o' white fill, anything else transparent.
const char* const kPointingHand[] = {
    "......XX..........",  //
    ".....XooX.........",  //
    ".....XooX.........",  //
    ".....XooX.........",  //
    ".....XooX.........",  //
    ".....XooXXX.......",  //
    ".....XooXooXXX....",  //
    ".....XooXooXooXX..",  //
    ".XX..XooXooXooXoX.",  //
    "XooX.XooooooooXoX.",  //
    "XoooXXoooooooooooX",  //
    ".XooXXoooooooooooX",  //
    "..XooXoooooooooooX",  //
    "..XoooooooooooooX.",  //
    "...XooooooooooooX.",  //
    "...XoooooooooooX..",  //
    "....XooooooooooX..",  //
    "....XoooooooooX...",  //
    ".....XooooooooX...",  //
    ".....XooooooooX...",  //
    ".....XXXXXXXXXX...",  //
};

const char* const kOpenHand[] = {
    ".......XX.XX......",  //
    "....XX.XoXXoX.XX..",  //
    "...XoX.XoXXoXXoX..",  //
    "...XoX.XoXXoXXoX..",  //
    "...XoXXXoXXoXXoX..",  //
    "...XoXoXoXXoXXoX..",  //
    "...XoXoXoXXoXXoX..",  //
    "...XoooooooooooX..",  //
    ".XX.XooooooooooX..",  //
    "XooXXooooooooooX..",  //
    "XoooXooooooooooX..",  //
    ".XoooooooooooooX..",  //
    "..XooooooooooooX..",  //
    "...XooooooooooX...",  //
    "....XoooooooooX...",  //
    ".....XooooooooX...",  //
    ".....XooooooooX...",  //
    ".....XXXXXXXXXX...",  //
};

const char* const kClosedHand[] = {
    "....XX.XX.XX......",  //
    "...XooXooXooXX....",  //
    "..XXooXooXooXoX...",  //
    ".XooXoXooXooXoX...",  //
    ".XoooXoooooooooX..",  //
    ".XoooooooooooooX..",  //
    "..XooooooooooooX..",  //
    "..XooooooooooooX..",  //
    "...XoooooooooooX..",  //
    "...XooooooooooX...",  //
    "....XoooooooooX...",  //
    "....XoooooooooX...",  //
    "....XXXXXXXXXXX...",  //
};

// The picture with its top-left corner at (left, top), and its hot spot.
template <std::size_t N>
void Paint(CursorShape& s, const char* const (&rows)[N], int left, int top, int hotX, int hotY) {
  s.hotX = hotX;
  s.hotY = hotY;
  // The row count comes from the array type and each row ends at its terminator, so a picture can
  // change size without other edits.
  for (std::size_t r = 0; r < N; ++r) {
    for (int c = 0; rows[r][c]; ++c) {
      const int x = left + c, y = top + static_cast<int>(r);
      // Parts of a picture that fall outside the 32 x 32 square are dropped, which keeps the mask
      // index in range.
      if (x < 0 || y < 0 || x >= CursorShape::kSize || y >= CursorShape::kSize) continue;
      const char p = rows[r][c];
      if (p != 'X' && p != 'o') continue;
      // For x = 10, y = 2 this is byte 2 * 4 + 1 = 9, and the bit is 0x80 >> 2 = 0x20.
      const int byte = y * CursorShape::kRowBytes + x / 8;
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
      // Both colours need the AND bit cleared; the XOR bit then decides between white and black.
      s.andMask[byte] = static_cast<std::uint8_t>(s.andMask[byte] & ~bit);
      if (p == 'o')
        s.xorMask[byte] = static_cast<std::uint8_t>(s.xorMask[byte] | bit);
      else
        s.xorMask[byte] = static_cast<std::uint8_t>(s.xorMask[byte] & ~bit);
    }
  }
}

}  // namespace

bool CursorShape::IsDrawn(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
  return !(andMask[y * kRowBytes + x / 8] & (0x80u >> (x % 8)));
}

bool CursorShape::IsWhite(int x, int y) const {
  // IsDrawn goes first because it also checks the range, so the XOR mask is not read outside its
  // bounds.
  return IsDrawn(x, y) && (xorMask[y * kRowBytes + x / 8] & (0x80u >> (x % 8)));
}

CursorShape MakeCursorShape(int index) {
  CursorShape s;
  // The mask arrays have no initialisers. All ones in AND with all zeros in XOR is transparent
  // everywhere, which is also the result for an index without a picture.
  std::memset(s.andMask, 0xFF, sizeof s.andMask);
  std::memset(s.xorMask, 0x00, sizeof s.xorMask);
  // The hands are placed so that the hot spot falls on the fingertip (1, 2)
  // or on the middle of the palm (3, 4).
  switch (index) {
    case 1:
      Paint(s, kPointingHand, 1, 0, 7, 0);
      break;
    case 2:
      // The picture starts at row 2 but the hot spot stays at (7, 0), so changing from cursor 1 to
      // 2 moves the hand and not the point it clicks.
      Paint(s, kPointingHand, 1, 2, 7, 0);
      break;
    case 3:
      // Hot spot (15, 15) less the offset (6, 5) is column 9, row 10 of the picture, inside the
      // palm. Moving the picture means moving the hot spot with it.
      Paint(s, kOpenHand, 6, 5, 15, 15);
      break;
    case 4:
      Paint(s, kClosedHand, 7, 9, 15, 15);
      break;
    default:
      break;
  }
  return s;
}
