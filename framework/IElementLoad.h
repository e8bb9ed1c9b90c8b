// The view of one element that a loader reads its attributes through, and
// the proxy behind element["name"].
#pragma once

#include <cstdint>
#include <string>

#include "framework/Vector2.h"

class IDocumentLoad;
class IElementLoad;

// element["name"] converted to the wanted type; each conversion is one call
// of the element's getter.
class AttributeProxy {
 public:
  AttributeProxy(const char* attributeName, IElementLoad* owner)
      : name(attributeName), element(owner) {}

  operator int() const;           // 0 when absent or not a number
  operator unsigned int() const;  // the same number
  operator float() const;         // 0.0 when absent or not a number
  operator const char*() const;   // null when absent
  operator std::string() const;   // empty when absent
  operator bool() const;          // "true" in any letter case

  const char* name;
  IElementLoad* element;
};

class IElementLoad {
 public:
  explicit IElementLoad(IDocumentLoad* document) : owner(document) {}
  IDocumentLoad* GetDocument() const { return owner; }
  AttributeProxy operator[](const char* name) { return AttributeProxy(name, this); }

  // Keyword attributes: "blend", "flag", "color", "type", "align", the
  // floats "x" and "y", and one of the particle motion attributes.
  virtual std::int32_t GetBlend() = 0;
  virtual std::uint32_t GetFlags() = 0;
  virtual std::uint32_t GetColor() = 0;
  virtual std::int32_t GetControlType() = 0;
  virtual std::int32_t GetAlign() = 0;
  virtual math::vector2 GetVector2() = 0;
  virtual std::int32_t GetParticleType(std::int32_t mask) = 0;
  // Named attributes.
  virtual std::uint32_t GetHexAttribute(const char* name) = 0;
  virtual void GetBool(const char* name, std::uint8_t* out) = 0;
  virtual void GetString(const char* name, const char** out) = 0;
  virtual void GetFloat(const char* name, float* out) = 0;
  virtual void GetInt(const char* name, std::int32_t* out) = 0;

  IDocumentLoad* owner;

 protected:
  // Views live on the walker's stack; nobody deletes one through this base.
  ~IElementLoad() = default;
};
