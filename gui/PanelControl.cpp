#include "gui/PanelControl.h"

#include "gui/PaneObject.h"

PanelControl::~PanelControl() = default;

PaneObject* PanelControl::GetPane() const {
  TransformNode* parent = GetParent();
  if (auto* pane = dynamic_cast<PaneObject*>(parent)) return pane;
  if (auto* control = dynamic_cast<PanelControl*>(parent)) return control->GetPane();
  return nullptr;
}
