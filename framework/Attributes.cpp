/*
 * Turns attribute texts into the numbers used by the program, by table lookup or digit by digit.
 * Two lookups serve the tables: one reads '|'-joined lists by prefix and combines the values, the
 * other compares the whole text and returns a single value. Colours and hexadecimal numbers are
 * both built from GetHex, one shifted digit at a time. Nothing here reports an error: a text that
 * can't be read yields a default or the part read so far.
 */
#include "framework/Attributes.h"

#include <cstring>

#include "framework/CallTrace.h"
#include "framework/StringUtil.h"

namespace {

struct Keyword {
  const char* text;
  std::int32_t value;
};

// Each keyword has a bit of its own, so a list can be combined with OR and taken apart again.
const Keyword kFlags[] = {
    {"DYNAMIC", 0x10},      {"B_NORMAL", 0x100},  {"B_ACTIVE", 0x200},
    {"B_PRESSED", 0x400},   {"B_DISABLED", 0x800}, {"B_CHECKED", 0x1000},
    {"B_UNCHECKED", 0x2000},
};

const Keyword kAlign[] = {
    {"LEFT", 1}, {"RIGHT", 2}, {"TOP", 4}, {"BOTTOM", 8}, {"EXPAND", 16},
};

const Keyword kControlTypes[] = {
    {"Button", 1}, {"Progress", 4}, {"Checkbox", 2}, {"Editbox", 3}, {"Sliderhor", 5},
};

// The values of these three tables lie in separate groups of four bits, matching the masks 15, 240
// and 3840, so one integer can hold one of each. SQRT (768) is a value of its own, not LINEAR and
// SQUARE together.
const Keyword kVelocityTypes[] = {{"NORMAL", 1}, {"TANGENT", 2}, {"CENTER", 3}};
const Keyword kForceTypes[] = {{"TANGENT", 16}, {"CENTER", 32}};
const Keyword kInfluenceTypes[] = {{"LINEAR", 256}, {"SQUARE", 512}, {"SQRT", 768}};

bool StartsWithKeyword(const char* text, const char* keyword) {
  return std::strncmp(text, keyword, std::strlen(keyword)) == 0;
}

// "LEFT|TOP" gives 1 | 4 = 5. Matching is case-sensitive, and reading stops at the first thing
// that is neither a keyword nor '|': "LEFT | TOP" gives 1 because of the space.
template <std::size_t N>
std::uint32_t ReadKeywordList(const char* text, const Keyword (&table)[N]) {
  if (!text) return 0;
  std::uint32_t value = 0;
  const char* p = text;
  for (;;) {
    for (const Keyword& k : table) {
      if (StartsWithKeyword(p, k.text)) {
        value |= static_cast<std::uint32_t>(k.value);
        p += std::strlen(k.text);
        break;
      }
    }
    if (*p != '|') break;
    ++p;
  }
  return value;
}

template <std::size_t N>
std::int32_t ReadWholeKeyword(const char* text, const Keyword (&table)[N]) {
  if (!text) return 0;
  for (const Keyword& k : table)
    if (StrICmpNull(text, k.text) == 0) return k.value;
  // No table read through here contains 0, so 0 means an unknown keyword.
  return 0;
}

}  // namespace

std::uint32_t GetHex(char digit, std::int32_t shift) {
  CallTrace trace("GetHex");
  std::uint32_t value = 0;
  if (digit >= '0' && digit <= '9')
    value = static_cast<std::uint32_t>(digit - '0');
  else if (digit >= 'a' && digit <= 'f')
    value = static_cast<std::uint32_t>(digit - 'a' + 10);
  else if (digit >= 'A' && digit <= 'F')
    value = static_cast<std::uint32_t>(digit - 'A' + 10);
  // Masking the shift keeps it within 0 to 31, as shifting a 32-bit value further is undefined in
  // C++.
  return value << (static_cast<std::uint32_t>(shift) & 31u);
}

std::uint32_t GetColor(const char* text) {
  CallTrace trace("GetColor");
  if (!text) return 0xFFFFFFFFu;
  const std::size_t length = std::strlen(text);
  int top;  // the shift of the first digit
  switch (length) {
    case 2: top = 28; break;
    case 6: top = 20; break;
    case 8: top = 28; break;
    default: return 0xFFFFFFFFu;
  }
  std::uint32_t color = 0;
  // "FF8000" starts at shift 20 and ends at 0, giving 0x00FF8000. "80" uses shifts 28 and 24 only,
  // giving 0x80000000.
  for (std::size_t i = 0; i < length; ++i) color |= GetHex(text[i], top - 4 * static_cast<int>(i));
  return color;
}

std::int32_t ReadBlendKeyword(const char* text) {
  if (!text) return 0;
  static const Keyword kBlend[] = {
      {"NORMAL", 0}, {"ADDITIVE", 1}, {"WHITECOLOR", 2}, {"COLOR", 3},
      {"BLACKCOLOR", 4}, {"ALPHAREF", 5}, {"LINE", 6},
  };
  for (const Keyword& k : kBlend)
    if (StartsWithKeyword(text, k.text)) return k.value;
  if (!StartsWithKeyword(text, "COMMON")) return 0;
  // The factors stand at characters 7 and 10; a position beyond the text
  // reads as an empty text, as a position without digits does.
  const std::size_t length = std::strlen(text);
  const char* source = length >= 7 ? text + 7 : "";
  const char* destination = length >= 10 ? text + 10 : "";
  // "COMMON_05_06" has "05" at character 7 and "06" at 10, which gives 0x05060008. The 8 keeps the
  // result apart from the plain modes 0 to 6.
  const std::uint32_t value = 8u | static_cast<std::uint32_t>(AtoiSigned(source)) << 24 |
                              static_cast<std::uint32_t>(AtoiSigned(destination)) << 16;
  return static_cast<std::int32_t>(value);
}

std::uint32_t ReadFlagKeywords(const char* text) { return ReadKeywordList(text, kFlags); }

std::int32_t ReadAlignKeywords(const char* text) {
  return static_cast<std::int32_t>(ReadKeywordList(text, kAlign));
}

std::int32_t ReadControlTypeKeyword(const char* text) { return ReadWholeKeyword(text, kControlTypes); }

const char* ParticleTypeAttribute(std::int32_t mask) {
  switch (mask) {
    case 15: return "velocity_type";
    case 240: return "force_type";
    case 3840: return "influence_type";
    default: return nullptr;
  }
}

std::int32_t ReadParticleTypeKeyword(std::int32_t mask, const char* text) {
  switch (mask) {
    case 15: return ReadWholeKeyword(text, kVelocityTypes);
    case 240: return ReadWholeKeyword(text, kForceTypes);
    case 3840: return ReadWholeKeyword(text, kInfluenceTypes);
    default: return 0;
  }
}

std::uint32_t ReadHexNumber(const char* text) {
  if (!text) return 0;
  const std::size_t length = std::strlen(text);
  // Only 8 digits fit: the leading ones beyond them would wrap their shifts.
  const std::size_t first = length > 8 ? length - 8 : 0;
  std::uint32_t value = 0;
  // A character that is no digit adds 0 but still takes up a place: "1G" gives 0x10, and "0x1F"
  // gives 0x1F.
  for (std::size_t i = first; i < length; ++i)
    value |= GetHex(text[i], static_cast<std::int32_t>(4 * (length - 1 - i)));
  return value;
}
