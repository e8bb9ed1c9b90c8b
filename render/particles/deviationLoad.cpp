/*
 * Lets the element write its six wobble numbers straight into the parent's definition, three for
 * time and three for velocity, once ParticleLoad::RecordOf has found one; without a definition the
 * element is not read at all.
 */
#include "render/particles/deviationLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("deviation", &deviationLoad::Create);
}  // namespace

ILoadable* deviationLoad::Create() { return new deviationLoad(); }

void deviationLoad::Load(IData* parent, IElementLoad* element) {
  ParticleDef* d = ParticleLoad::RecordOf(parent);
  if (!d) return;
  element->GetFloat("time_scale", &d->timeScale);
  element->GetFloat("time_offset", &d->timeOffset);
  element->GetFloat("time_freq", &d->timeFrequency);
  element->GetFloat("vel_scale", &d->velocityScale);
  element->GetFloat("vel_offset", &d->velocityOffset);
  element->GetFloat("vel_freq", &d->velocityFrequency);
}
