/*
 * Reads the element's "id", 0 when it is missing, and passes it to AddAct; under a parent that is
 * no PolicyLoad it does nothing.
 */
#include "game/ActLoad.h"

#include <cstdint>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/PolicyLoad.h"

namespace {
LoaderRegistration s_registration("Act", &ActLoad::Create);
}

ILoadable* ActLoad::Create() { return new ActLoad(); }

void ActLoad::Load(IData* parent, IElementLoad* element) {
  auto* policy = dynamic_cast<PolicyLoad*>(parent);
  if (!policy) return;
  std::int32_t id = 0;
  element->GetInt("id", &id);
  policy->AddAct(id);
}
