// The element view over a TinyXML element.
#pragma once

#include "framework/IElementLoad.h"

class TiXmlElement;

// A short-lived adapter: the document walk makes one on the stack around each loader's Load call,
// so a loader must not keep the view's address afterwards.
class XMLElementLoad final : public IElementLoad {
 public:
  XMLElementLoad(IDocumentLoad* document, TiXmlElement* xmlElement)
      : IElementLoad(document), element(xmlElement) {}

  std::int32_t GetBlend() override;
  std::uint32_t GetFlags() override;
  std::uint32_t GetColor() override;
  std::int32_t GetControlType() override;
  std::int32_t GetAlign() override;
  math::vector2 GetVector2() override;
  std::int32_t GetParticleType(std::int32_t mask) override;
  std::uint32_t GetHexAttribute(const char* name) override;
  void GetBool(const char* name, std::uint8_t* out) override;
  void GetString(const char* name, const char** out) override;
  void GetFloat(const char* name, float* out) override;
  void GetInt(const char* name, std::int32_t* out) override;

  // The same digit reader as the free GetHex.
  std::uint32_t GetHex(char digit, std::int32_t shift) const;

  // Borrowed from the parsed document and not deleted here; with null, the attributes read as
  // missing.
  TiXmlElement* element;

 private:
  const char* Text(const char* name) const;
};
