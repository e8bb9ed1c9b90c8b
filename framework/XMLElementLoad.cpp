/*
 * Turns an element's attributes into typed values. Text fetches the raw text, or null for a
 * missing element, name or attribute, and the keyword, colour and hex getters pass that on to free
 * readers, null included. The numeric getters use TinyXML's queries instead and write 0 where one
 * fails.
 */
#include "framework/XMLElementLoad.h"

#include <tinyxml.h>

#include <limits>

#include "framework/Attributes.h"
#include "framework/StringUtil.h"

const char* XMLElementLoad::Text(const char* name) const {
  return element && name ? element->Attribute(name) : nullptr;
}

std::int32_t XMLElementLoad::GetBlend() { return ReadBlendKeyword(Text("blend")); }

std::uint32_t XMLElementLoad::GetFlags() { return ReadFlagKeywords(Text("flag")); }

std::uint32_t XMLElementLoad::GetColor() { return ::GetColor(Text("color")); }

std::int32_t XMLElementLoad::GetControlType() { return ReadControlTypeKeyword(Text("type")); }

std::int32_t XMLElementLoad::GetAlign() { return ReadAlignKeywords(Text("align")); }

math::vector2 XMLElementLoad::GetVector2() {
  float x = 0.0f, y = 0.0f;
  GetFloat("x", &x);
  GetFloat("y", &y);
  return math::vector2(x, y);
}

// The mask picks which attribute to read; a mask without one gives 0 before any lookup.
std::int32_t XMLElementLoad::GetParticleType(std::int32_t mask) {
  const char* attribute = ParticleTypeAttribute(mask);
  return attribute ? ReadParticleTypeKeyword(mask, Text(attribute)) : 0;
}

std::uint32_t XMLElementLoad::GetHexAttribute(const char* name) { return ReadHexNumber(Text(name)); }

void XMLElementLoad::GetBool(const char* name, std::uint8_t* out) {
  // Only "true" counts; TinyXML's own boolean query would take "1" and "yes".
  const char* text = Text(name);
  *out = text && StrICmpNull(text, "true") == 0 ? 1 : 0;
}

// The text belongs to the element, so it must be copied to outlive the document; null means the
// attribute is absent.
void XMLElementLoad::GetString(const char* name, const char** out) { *out = Text(name); }

void XMLElementLoad::GetFloat(const char* name, float* out) {
  double value = 0.0;
  // TinyXML leaves the value alone on a wrong type; here that reads as 0.
  if (!element || !name || element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS) {
    *out = 0.0f;
    return;
  }
  // Beyond the float range the value becomes an infinity, as the hardware
  // conversion gives, instead of an undefined conversion.
  const double limit = std::numeric_limits<float>::max();
  // With 1e39, above the float limit of about 3.4e38, the result is +infinity; -1e39 gives
  // -infinity.
  if (value > limit)
    *out = std::numeric_limits<float>::infinity();
  else if (value < -limit)
    *out = -std::numeric_limits<float>::infinity();
  else
    *out = static_cast<float>(value);
}

// Writes on failure too, so a default the caller put in *out does not survive a missing attribute.
void XMLElementLoad::GetInt(const char* name, std::int32_t* out) {
  int value = 0;
  if (!element || !name || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) value = 0;
  *out = value;
}

std::uint32_t XMLElementLoad::GetHex(char digit, std::int32_t shift) const {
  return ::GetHex(digit, shift);
}
