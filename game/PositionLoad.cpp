/*
 * Registers a loader that passes the element's vector to an enclosing LevelLoad and does nothing
 * under any other parent.
 */
#include "game/PositionLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"

namespace {
LoaderRegistration s_registration("Position", &PositionLoad::Create);
}

ILoadable* PositionLoad::Create() { return new PositionLoad(); }

void PositionLoad::Load(IData* parent, IElementLoad* element) {
  if (auto* level = dynamic_cast<LevelLoad*>(parent)) level->SetPosition(element->GetVector2());
}
