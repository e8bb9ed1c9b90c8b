/*
 * Reads single attributes for the track kinds, using preset defaults.
 */
#include "render/motion/AnimationKeys.h"

#include "framework/StringUtil.h"

namespace animkeys {

bool ReadsStep(IElementLoad* element) {
  const char* text = nullptr;
  element->GetString("ipol", &text);
  return text && StrICmpNull(text, "step") == 0;
}

float Float(IElementLoad* element, const char* name) {
  // Stays 0 when GetFloat writes nothing, so callers cannot tell a missing value from 0.
  float value = 0.0f;
  element->GetFloat(name, &value);
  return value;
}

int Int(IElementLoad* element, const char* name) {
  std::int32_t value = 0;
  element->GetInt(name, &value);
  return value;
}

}  // namespace animkeys
