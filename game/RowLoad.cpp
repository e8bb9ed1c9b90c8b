/*
 * Passes a row's text to any parent that implements RowLoader, without knowing the parent's
 * concrete type.
 */
#include "game/RowLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/RowLoader.h"

namespace {
LoaderRegistration s_registration("Row", &RowLoad::Create);
}

ILoadable* RowLoad::Create() { return new RowLoad(); }

void RowLoad::Load(IData* parent, IElementLoad* element) {
  auto* rows = dynamic_cast<RowLoader*>(parent);
  if (!rows) return;
  const char* text = nullptr;
  element->GetString("val", &text);
  // OnRow never gets null from here.
  rows->OnRow(text ? text : "");
}
