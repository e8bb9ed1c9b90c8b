// The attribute notations of the data files: keyword tables, colours and
// hexadecimal digits. The element view reads attributes through these, and
// the text markup shares the colour and digit readers.
#pragma once

#include <cstdint>

// One hexadecimal digit's value (0 for any other character), shifted left by
// (shift AND 31).
std::uint32_t GetHex(char digit, std::int32_t shift);
// "AA" -> AA000000, "RRGGBB" -> 00RRGGBB, "AARRGGBB"; null and any other
// length give 0xFFFFFFFF.
std::uint32_t GetColor(const char* text);

// The keyword readers behind the element view; null texts give 0.
// Blend modes: the first keyword the text starts with; "COMMON" carries the
// source and destination factors behind it ("COMMON_05_06").
std::int32_t ReadBlendKeyword(const char* text);
// '|'-joined lists of sprite and button flags, and of alignment keywords.
std::uint32_t ReadFlagKeywords(const char* text);
std::int32_t ReadAlignKeywords(const char* text);
// Control type names, whole and in any letter case.
std::int32_t ReadControlTypeKeyword(const char* text);
// The attribute that a particle motion mask (15, 240 or 3840) reads, or null
// for any other mask, and the value of its keyword.
const char* ParticleTypeAttribute(std::int32_t mask);
std::int32_t ReadParticleTypeKeyword(std::int32_t mask, const char* text);
// One hexadecimal number; a longer text keeps its last 8 digits.
std::uint32_t ReadHexNumber(const char* text);
