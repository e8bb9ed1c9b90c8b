// Fuzz target: an XML document walked through a registry of test loaders
// that read every kind of attribute, fail on request and hand data up.
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/Application.h"
#include "framework/Attributes.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/XMLDocumentLoad.h"

namespace {

// One class stands in for every registered element; sum_ gathers what the reads return, unsigned
// so that it wraps rather than overflows.
class ProbeLoader : public ILoadable {
 public:
  static ILoadable* Create() { return new ProbeLoader(); }

  void Load(IData* parent, IElementLoad* e) override {
    sum_ += static_cast<std::uint32_t>(e->GetBlend()) + e->GetFlags() + e->GetColor() +
            static_cast<std::uint32_t>(e->GetControlType() + e->GetAlign());
    const math::vector2 v = e->GetVector2();
    sum_ += static_cast<std::uint32_t>(v.x == v.y);
    // 15, 240 and 3840 select three neighbouring groups of four bits; 7 covers only part of the
    // first.
    for (std::int32_t mask : {15, 240, 3840, 7})
      sum_ += static_cast<std::uint32_t>(e->GetParticleType(mask));
    for (const char* name : {"id", "value", "color", "x", "name", "text"}) {
      sum_ += e->GetHexAttribute(name);
      std::uint8_t b = 0;
      e->GetBool(name, &b);
      float f = 0;
      e->GetFloat(name, &f);
      std::int32_t i = 0;
      e->GetInt(name, &i);
      // Starts null, so a name GetString leaves unset hands null to GetColor and ReadBlendKeyword
      // below.
      const char* s = nullptr;
      e->GetString(name, &s);
      sum_ += b + static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(f == 0.0f);
      sum_ += GetColor(s) + static_cast<std::uint32_t>(ReadBlendKeyword(s));
      const std::string owned = (*e)[name];
      sum_ += static_cast<std::uint32_t>(owned.size());
    }
    // Comes after the reads and does not return, so a failing element is still read in full and
    // added to its parent.
    const char* fail = nullptr;
    e->GetString("fail", &fail);
    if (fail) e->GetDocument()->SetError(fail);
    // The cast gives null for no parent as well as for one of another type, so a top element is
    // simply not added.
    if (auto* p = dynamic_cast<ProbeLoader*>(parent)) p->AddChild(this);
  }
  void End(IData* parent) override {
    if (auto* p = dynamic_cast<ProbeLoader*>(parent)) p->sum_ += sum_;
  }
  void AddChild(IData* child) override { sum_ += child != nullptr; }

 private:
  std::uint32_t sum_ = 0;
};

LoaderRegistration s_names[] = {
    {"Root", &ProbeLoader::Create}, {"Logo", &ProbeLoader::Create}, {"Model", &ProbeLoader::Create},
    {"a", &ProbeLoader::Create},    {"b", &ProbeLoader::Create},    {"c", &ProbeLoader::Create},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Application* app = new Application();
  // "wb" empties the file first, so a short input keeps no tail of a longer one before it; zero
  // bytes still leave an empty file to load.
  std::FILE* f = std::fopen("fuzz.xml", "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Every third input goes through the filter of the logo pass.
  XMLDocumentLoad* doc = CreateXMLDocumentLoad(size % 3 == 0 ? "Logo" : nullptr);
  doc->Load("fuzz.xml");
  delete doc;
  // The Application outlives the call, so an error left on it would carry into the next input.
  app->SetError(nullptr);
  return 0;
}
