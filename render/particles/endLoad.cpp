/*
 * Passes the definition's end fields to ParticleLoad::ReadStage, as the begin and middle stages
 * do; a parent without a definition is skipped.
 */
#include "render/particles/endLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("end", &endLoad::Create);
}  // namespace

ILoadable* endLoad::Create() { return new endLoad(); }

void endLoad::Load(IData* parent, IElementLoad* element) {
  if (ParticleDef* d = ParticleLoad::RecordOf(parent))
    ParticleLoad::ReadStage(element, d->endColor, d->endTime, d->endSize);
}
