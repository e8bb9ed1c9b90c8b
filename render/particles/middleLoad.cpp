/*
 * Passes the definition's middle fields to ParticleLoad::ReadStage, the reader shared with the
 * begin and end stages; a parent without a definition is skipped.
 */
#include "render/particles/middleLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("middle", &middleLoad::Create);
}  // namespace

ILoadable* middleLoad::Create() { return new middleLoad(); }

void middleLoad::Load(IData* parent, IElementLoad* element) {
  if (ParticleDef* d = ParticleLoad::RecordOf(parent))
    ParticleLoad::ReadStage(element, d->middleColor, d->middleTime, d->middleSize);
}
