/*
 * Stores the element's vector as the gravity of the parent's definition, replacing the former
 * value; a parent without a definition is skipped.
 */
#include "render/particles/gravityLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("gravity", &gravityLoad::Create);
}  // namespace

ILoadable* gravityLoad::Create() { return new gravityLoad(); }

void gravityLoad::Load(IData* parent, IElementLoad* element) {
  if (ParticleDef* d = ParticleLoad::RecordOf(parent)) d->gravity = element->GetVector2();
}
