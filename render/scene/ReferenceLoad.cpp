/*
 * Passes the new name and its target straight to the renderer and keeps nothing, since the target
 * need not be defined at this point.
 */
#include "render/scene/ReferenceLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/device/Gfx.h"

namespace {
LoaderRegistration s_registration("Reference", &ReferenceLoad::Create);
}

ILoadable* ReferenceLoad::Create() { return new ReferenceLoad(); }

void ReferenceLoad::Load(IData*, IElementLoad* element) {
  const char* id = nullptr;
  const char* ref = nullptr;
  element->GetString("id", &id);
  element->GetString("ref", &ref);
  Gfx::Instance()->AddReference(id, ref);
}
