/*
 * Has the renderer resolve its collected model references once the list ends; attributes of the
 * element itself are ignored.
 */
#include "render/scene/ModelsLoad.h"

#include "framework/LoaderRegistry.h"
#include "render/device/Gfx.h"

namespace {
LoaderRegistration s_registration("Models", &ModelsLoad::Create);
}

ILoadable* ModelsLoad::Create() { return new ModelsLoad(); }

void ModelsLoad::Load(IData*, IElementLoad*) {}

void ModelsLoad::End(IData*) { Gfx::Instance()->ResolveReferences(); }
