/*
 * Copies one element's attraction settings into the definition that ParticleLoad::RecordOf finds
 * for the parent, and does nothing when there is none.
 */
#include "render/particles/attractorLoad.h"

#include <cstdint>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("attractor", &attractorLoad::Create);
}  // namespace

ILoadable* attractorLoad::Create() { return new attractorLoad(); }

void attractorLoad::Load(IData* parent, IElementLoad* element) {
  ParticleDef* d = ParticleLoad::RecordOf(parent);
  if (!d) return;
  d->attractor = element->GetVector2();
  element->GetFloat("influence", &d->influence);
  // OR-ing, not assigning, keeps the bits velocityLoad puts in the same typeFlags, whichever
  // element loads first.
  d->typeFlags |= static_cast<std::uint32_t>(element->GetParticleType(ParticleDef::INFLUENCE_MASK));
  d->typeFlags |= static_cast<std::uint32_t>(element->GetParticleType(ParticleDef::FORCE_MASK));
}
