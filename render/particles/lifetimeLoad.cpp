/*
 * Reads "val" and "delta" straight into the life fields of the parent's definition, and leaves the
 * element unread when ParticleLoad::RecordOf finds no definition.
 */
#include "render/particles/lifetimeLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("lifetime", &lifetimeLoad::Create);
}  // namespace

ILoadable* lifetimeLoad::Create() { return new lifetimeLoad(); }

void lifetimeLoad::Load(IData* parent, IElementLoad* element) {
  ParticleDef* d = ParticleLoad::RecordOf(parent);
  if (!d) return;
  element->GetFloat("val", &d->lifeValue);
  element->GetFloat("delta", &d->lifeDelta);
}
