// The stack of open panels. Panels, panes and their files come with the GUI
// code.
#pragma once

#include <vector>

#include "framework/Singleton.h"

class PaneObject;
class PanelControlCheckBox;
class TransformNode;
class CustomData;

class PanelManager : public Singleton<PanelManager> {
 public:
  PanelManager();
  ~PanelManager() override;
  virtual void Update();
  virtual PaneObject* AddPanel(const char* name, CustomData* data);
  virtual PaneObject* NewPanel(const char* name, CustomData* data);
  virtual void AddLogo(const char* image, float total, float hold);
};

// The check boxes below the node, depth first in child order, whose names
// begin with the pattern (or, for a pattern "*text", with text).
std::vector<PanelControlCheckBox*> CollectCheckBoxesByPrefix(TransformNode* node,
                                                             const char* pattern);
