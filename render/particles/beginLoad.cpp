/*
 * Passes the definition's birth fields to ParticleLoad::ReadStage, the reader that the middle and
 * end stages share; a parent without a definition is skipped.
 */
#include "render/particles/beginLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("begin", &beginLoad::Create);
}  // namespace

ILoadable* beginLoad::Create() { return new beginLoad(); }

void beginLoad::Load(IData* parent, IElementLoad* element) {
  if (ParticleDef* d = ParticleLoad::RecordOf(parent))
    ParticleLoad::ReadStage(element, d->beginColor, d->beginTime, d->beginSize);
}
