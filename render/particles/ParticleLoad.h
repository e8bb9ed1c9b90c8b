// The "Particle" element: one effect definition, filled by its child
// elements and registered with ParticleManager under the current particle
// name when the element ends. With "filename" it reads that particle file in
// its place instead and defines nothing itself.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ILoadable.h"
#include "render/particles/ParticleDef.h"

class ParticleLoad : public ILoadable {
 public:
  static ILoadable* Create();
  // Gives back the texture of a record that was never registered.
  ~ParticleLoad() override;
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;

  // The record the child elements fill; null below an element that names a
  // file (its children are ignored).
  ParticleDef* GetRecord() { return including_ ? nullptr : &record_; }
  // The record of the enclosing Particle element, or null: a child element
  // outside a Particle changes nothing.
  static ParticleDef* RecordOf(IData* parent);
  // The begin, middle and end stages read alike: "color", "time", "size".
  static void ReadStage(IElementLoad* element, std::uint32_t& colour, float& time, float& size);

  // The name definitions are registered under: one for the whole program,
  // kept from element to element and from file to file (an included file
  // leaves it as it last set it).
  static const std::string& GetCurrentName();
  static void SetCurrentName(const char* name);

 private:
  ParticleDef record_;
  bool including_ = false;
};
