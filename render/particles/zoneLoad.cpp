/*
 * Sets the emission area of the parent's definition, building the mask only when a texture is
 * named.
 */
#include "render/particles/zoneLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/particles/ParticleLoad.h"

namespace {
LoaderRegistration s_registration("zone", &zoneLoad::Create);
}  // namespace

ILoadable* zoneLoad::Create() { return new zoneLoad(); }

void zoneLoad::Load(IData* parent, IElementLoad* element) {
  ParticleDef* d = ParticleLoad::RecordOf(parent);
  if (!d) return;
  const char* texture = nullptr;
  element->GetString("texture", &texture);
  if (texture) d->BuildZoneMask(texture);
  float x = 0.0f, y = 0.0f;
  element->GetFloat("sizex", &x);
  element->GetFloat("sizey", &y);
  // Each axis falls back alone: sizex 0 with sizey 40 gives a zone of 10 by 40.
  d->zoneSize = math::vector2(x == 0.0f ? 10.0f : x, y == 0.0f ? 10.0f : y);
}
