/*
 * Formats, converts, compares and parses narrow and 16-bit text. The two formatters and two
 * converters each write into a static buffer of their own and cut off what does not fit, so
 * results of different functions can be used side by side, though threads share them. The
 * comparisons order null as a value of its own. Both integer readers run the same template and
 * differ in how they treat null. Case folding touches only A to Z, whatever the locale.
 */
#include "framework/StringUtil.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/Log.h"

// Output beyond 511 characters is cut. An earlier result must not be passed in as an argument,
// because it would be read while the same buffer is being written.
const char* FormatString(const char* format, ...) {
  static char buffer[512];
  if (!format) {
    buffer[0] = 0;
    return buffer;
  }
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

std::size_t WStrLen(const char16_t* text) {
  std::size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

const char16_t* FormatStringW(const char16_t* format, ...) {
  static char16_t buffer[1024];
  constexpr std::size_t kMax = 1023;
  std::size_t out = 0;
  // Drops units once 1023 are stored, which keeps the last element free for the terminator.
  auto put = [&](char16_t c) {
    if (out < kMax) buffer[out++] = c;
  };
  if (!format) {
    buffer[0] = 0;
    return buffer;
  }
  va_list args;
  va_start(args, format);
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      put(*p);
      continue;
    }
    // Gather one conversion: flags, width, precision, length, type.
    char piece[32];
    std::size_t n = 0;
    piece[n++] = '%';
    const char16_t* q = p + 1;
    // Stopping at 30 characters leaves room in piece for the conversion letter and the terminator.
    while (*q && n < sizeof piece - 2 && std::strchr("-+ #0123456789.hlLzjt", static_cast<char>(*q)) &&
           *q < 128)
      piece[n++] = static_cast<char>(*q++);
    // A format that ends inside a conversion writes nothing for it.
    if (!*q) break;
    const char16_t conv = *q;
    piece[n++] = static_cast<char>(conv < 128 ? conv : '?');
    piece[n] = 0;
    // The loop's own increment then steps past the conversion letter.
    p = q;
    // This also matches "ll", so isLongLong has to be tested first below.
    const bool isLong = std::strstr(piece, "l") != nullptr;
    const bool isLongLong = std::strstr(piece, "ll") != nullptr;
    char tmp[128];
    tmp[0] = 0;
    switch (conv) {
      case u'%': put(u'%'); continue;
      // Copied straight to the output, so the text is not bound by the size of tmp; width and
      // precision have no effect here.
      case u's': {
        const char16_t* s = va_arg(args, const char16_t*);
        if (!s) s = u"(null)";
        while (*s) put(*s++);
        continue;
      }
      case u'c': put(static_cast<char16_t>(va_arg(args, int))); continue;
      case u'd':
      case u'i':
        // The type taken from args must match the length modifier, since snprintf reads it by the
        // same piece. With "%5d" and 42, tmp becomes three spaces and "42".
        if (isLongLong)
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, long long));
        else if (isLong)
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, long));
        else
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, int));
        break;
      case u'u':
      case u'x':
      case u'X':
      case u'o':
        if (isLongLong)
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, unsigned long long));
        else if (isLong)
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, unsigned long));
        else
          std::snprintf(tmp, sizeof tmp, piece, va_arg(args, unsigned));
        break;
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'e':
      case u'E': std::snprintf(tmp, sizeof tmp, piece, va_arg(args, double)); break;
      case u'p': std::snprintf(tmp, sizeof tmp, "%p", va_arg(args, void*)); break;
      default: continue;  // unknown conversions write nothing
    }
    for (const char* t = tmp; *t; ++t) put(static_cast<unsigned char>(*t));
  }
  va_end(args);
  buffer[out] = 0;
  return buffer;
}

// Bytes from 0x80 up are sign-extended, so 0xE9 becomes 0xFFE9. NarrowString keeps the low byte
// and so restores 0xE9. Stops after 2048 characters.
const char16_t* WidenString(const char* text) {
  static char16_t buffer[2049];
  std::size_t n = 0;
  if (text)
    for (; n < 2048 && text[n]; ++n)
      buffer[n] = static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(text[n])));
  buffer[n] = 0;
  return buffer;
}

const char* NarrowString(const char16_t* text) {
  static char buffer[1025];
  std::size_t n = 0;
  if (text)
    for (; n < 1024 && text[n]; ++n) buffer[n] = static_cast<char>(text[n] & 0xFF);
  buffer[n] = 0;
  return buffer;
}

// A text shorter than the prefix fails at its terminator, before anything behind it is read. An
// empty prefix matches every non-null text.
bool StartsWith(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  for (; *prefix; ++prefix, ++text)
    if (*text != *prefix) return false;
  return true;
}

bool StartsWithW(const char16_t* text, const char16_t* prefix) {
  if (!text || !prefix) return false;
  for (; *prefix; ++prefix, ++text)
    if (*text != *prefix) return false;
  return true;
}

// Null sorts before any text, the empty one included, and equals only null.
int StrCmpNull(const char* a, const char* b) {
  if (a && b) return std::strcmp(a, b);
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

namespace {
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

template <class Char>
int AtoiImpl(const Char* text) {
  // The original negated once per leading '-', recursively; a loop with
  // wrapping arithmetic gives the same values without the recursion or the
  // signed overflow.
  unsigned minus = 0;
  while (*text == '-') {
    ++minus;
    ++text;
  }
  // The result when no digit follows. The sign still applies to it, so "-" alone gives 1.
  std::uint32_t value = static_cast<std::uint32_t>(-1);
  bool any = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // The first digit replaces the -1; otherwise "5" would come out as -10 + 5 = -5.
    if (!any) value = 0;
    any = true;
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  }
  if (minus & 1) value = 0u - value;
  return static_cast<int>(value);
}
}  // namespace

int StrICmpNull(const char* a, const char* b) {
  if (!a || !b) return StrCmpNull(a, b);
  for (;; ++a, ++b) {
    const int ca = LowerAscii(static_cast<unsigned char>(*a));
    const int cb = LowerAscii(static_cast<unsigned char>(*b));
    // Equal characters end the loop only at the shared terminator, where the difference is 0.
    if (ca != cb || !ca) return ca - cb;
  }
}

int AtoiSigned(const char* text) {
  if (!text) return -1;
  return AtoiImpl(text);
}

int AtoiSignedW(const char16_t* text) {
  if (!text) {
    Out_log("Can't atoi");
    return -1;
  }
  return AtoiImpl(text);
}

// Empty items count too: "a,,b" has 3 and an empty list has 1.
unsigned CountCommaItems(const std::string& list) {
  unsigned n = 1;
  for (char c : list)
    if (c == ',') ++n;
  return n;
}

// For "a,b,c" and index 1, start is 2 and end is 3, giving "b". An index past the last item gives
// an empty string, just as an empty item does.
std::string GetCommaItem(const std::string& list, unsigned index) {
  std::size_t start = 0;
  for (unsigned i = 0; i < index; ++i) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
  std::size_t end = list.find(',', start);
  return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void ToLowerAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}
