// String helpers: formatting into static buffers, null-safe comparisons and
// the program's own decimal reader. Each static-buffer result stays valid
// until the next call of the same function.
#pragma once

#include <string>

const char* FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Wide text is 16-bit here; the format's conversions are those of the narrow
// one, applied to the narrowed format (only %s takes a wide argument).
const char16_t* FormatStringW(const char16_t* format, ...);
const char16_t* WidenString(const char* text);
const char* NarrowString(const char16_t* text);

bool StartsWith(const char* text, const char* prefix);
bool StartsWithW(const char16_t* text, const char16_t* prefix);
int StrCmpNull(const char* a, const char* b);
int StrICmpNull(const char* a, const char* b);

// Decimal digits from the start; -1 without any digit (or for null); a
// leading '-' negates whatever follows, once per '-'.
int AtoiSigned(const char* text);
int AtoiSignedW(const char16_t* text);

unsigned CountCommaItems(const std::string& list);
std::string GetCommaItem(const std::string& list, unsigned index);
void ToLowerAscii(std::string& text);

// Length of a 16-bit text.
std::size_t WStrLen(const char16_t* text);
