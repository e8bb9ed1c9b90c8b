/*
 * Reads "val" straight into the spring field of the parent's definition; when the parent has no
 * definition, nothing is read.
 */
#include "render/particles/springLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("spring", &springLoad::Create);
}  // namespace

ILoadable* springLoad::Create() { return new springLoad(); }

void springLoad::Load(IData* parent, IElementLoad* element) {
  if (ParticleDef* d = ParticleLoad::RecordOf(parent)) element->GetFloat("val", &d->spring);
}
