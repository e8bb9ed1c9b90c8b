// The game's one palette: night blues and violets behind everything, warm
// cream for boards and cards, gold for what the player presses, ink for text
// on light ground, and one jewel colour for each chip value.
#pragma once

#include <cstdint>

#include "tools/datagen/Image.h"

namespace datagen::palette {

inline const Colour kNightDeep = Rgb(0x141733);
inline const Colour kNight = Rgb(0x232659);
inline const Colour kViolet = Rgb(0x46357F);
inline const Colour kDusk = Rgb(0x6A4C9C);
inline const Colour kGlow = Rgb(0xFFD98A);

inline const Colour kCream = Rgb(0xF7EFDC);
inline const Colour kCreamShade = Rgb(0xE6D6B4);
inline const Colour kSand = Rgb(0xD4BD92);
inline const Colour kSandDark = Rgb(0xB39A6E);

inline const Colour kGold = Rgb(0xF4B63F);
inline const Colour kGoldLight = Rgb(0xFFD977);
inline const Colour kGoldDark = Rgb(0xC97F14);
inline const Colour kAmberEdge = Rgb(0x9A5B0C);

inline const Colour kSlate = Rgb(0x5C6791);
inline const Colour kSlateLight = Rgb(0x8793BE);
inline const Colour kSlateDark = Rgb(0x3A4370);

inline const Colour kMint = Rgb(0x5FC98E);
inline const Colour kMintDark = Rgb(0x2F9A62);

inline const Colour kInk = Rgb(0x2B2140);
inline const Colour kShadow = Rgb(0x0A0820);
inline const Colour kWhite = Rgb(0xFFFFFF);

// The chip colours by value; 0, the value every puzzle ends on, is emerald.
inline Colour ChipColour(int value) {
  static const std::uint32_t kChips[10] = {0x25A866, 0xE4513B, 0x2F7FDB, 0xEE9F1E, 0x8B57D3,
                                           0x17A9A8, 0xDB4D93, 0x7DB935, 0x4653CC, 0xB8693A};
  if (value < 0 || value > 9) return Rgb(0x7E8598);  // the fixed chip that shows 100
  return Rgb(kChips[value]);
}

}  // namespace datagen::palette
