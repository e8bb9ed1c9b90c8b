/*
 * Fills the start motion of the parent's definition from one element, and does nothing when
 * ParticleLoad::RecordOf finds no definition.
 */
#include "render/particles/velocityLoad.h"

#include <cstdint>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("velocity", &velocityLoad::Create);
}  // namespace

ILoadable* velocityLoad::Create() { return new velocityLoad(); }

void velocityLoad::Load(IData* parent, IElementLoad* element) {
  ParticleDef* d = ParticleLoad::RecordOf(parent);
  if (!d) return;
  d->velocity = element->GetVector2();
  element->GetFloat("mina", &d->minAngle);
  element->GetFloat("maxa", &d->maxAngle);
  element->GetFloat("friction", &d->friction);
  element->GetFloat("delta", &d->velocityDelta);
  // typeFlags also holds the influence and force bits from attractorLoad, so an assignment here
  // would lose them.
  d->typeFlags |= static_cast<std::uint32_t>(element->GetParticleType(ParticleDef::VELOCITY_MASK));
}
