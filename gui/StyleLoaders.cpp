/*
 * Turns the style elements of a loaded file into PanelManager's named button styles. StyleLoad
 * asks the manager for a new style and keeps the pointer, and the state loaders nested in it fill
 * that style's slots. An element outside its proper parent creates nothing.
 */
#include "gui/StyleLoaders.h"

#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/StringUtil.h"
#include "gui/PanelManager.h"
#include "gui/Style.h"
#include "render/scene/ModelDefinition.h"

namespace {
LoaderRegistration s_styles("Styles", &StylesLoad::Create);
LoaderRegistration s_style("Style", &StyleLoad::Create);
LoaderRegistration s_normal("Normal", &NormalLoad::Create);
LoaderRegistration s_active("Active", &ActiveLoad::Create);
LoaderRegistration s_pressed("Pressed", &PressedLoad::Create);
LoaderRegistration s_disabled("Disabled", &DisabledLoad::Create);
}  // namespace

ILoadable* StylesLoad::Create() { return new StylesLoad; }

// Reads nothing; StyleLoad only checks that its parent is of this type.
void StylesLoad::Load(IData*, IElementLoad*) {}

ILoadable* StyleLoad::Create() { return new StyleLoad; }

Style* StyleLoad::AddStyle(const char* name) { return PanelManager::Instance()->AddStyle(name); }

void StyleLoad::Load(IData* parent, IElementLoad* element) {
  if (!dynamic_cast<StylesLoad*>(parent)) return;
  const char* name = (*element)["name"];
  style_ = AddStyle(name);
  // The name is already taken. style_ stays null, so the states under this element are dropped and
  // the first style keeps its own.
  if (!style_)
    element->GetDocument()->SetError(FormatString("can't add style:%s", name ? name : ""));
}

ILoadable* NormalLoad::Create() { return new NormalLoad; }
ILoadable* ActiveLoad::Create() { return new ActiveLoad; }
ILoadable* PressedLoad::Create() { return new PressedLoad; }
ILoadable* DisabledLoad::Create() { return new DisabledLoad; }

void NormalLoad::Load(IData* parent, IElementLoad* element) {
  auto* owner = dynamic_cast<StyleLoad*>(parent);
  if (!owner || !owner->GetStyle()) return;
  auto* state = new StyleState();
  state->font = CopyRecordString((*element)["name"]);
  const float scale = (*element)["scale"];
  // A scale that reads as 0 becomes 1; 0.5 stays 0.5.
  state->scale = scale == 0.0f ? 1.0f : scale;
  state->offset = element->GetVector2();
  state->colour = element->GetColor();
  // A repeated state element replaces the earlier one. The style owns what the slot holds.
  StyleState*& slot = owner->GetStyle()->states[StateIndex()];
  delete slot;
  slot = state;
}
