/*
 * Turns an attribute proxy into a value by one getter call, each result preset to a default so
 * that a getter that writes nothing still leaves it defined.
 */
#include "framework/IElementLoad.h"

AttributeProxy::operator int() const {
  std::int32_t v = 0;
  element->GetInt(name, &v);
  return v;
}

AttributeProxy::operator unsigned int() const {
  std::int32_t v = 0;
  element->GetInt(name, &v);
  // A negative number wraps modulo 2^32, so -1 gives 4294967295.
  return static_cast<unsigned int>(v);
}

AttributeProxy::operator float() const {
  float v = 0.0f;
  element->GetFloat(name, &v);
  return v;
}

AttributeProxy::operator const char*() const {
  const char* v = nullptr;
  element->GetString(name, &v);
  return v;
}

AttributeProxy::operator std::string() const {
  const char* v = nullptr;
  element->GetString(name, &v);
  return v ? std::string(v) : std::string();
}

AttributeProxy::operator bool() const {
  std::uint8_t v = 0;
  element->GetBool(name, &v);
  return v != 0;
}
