// The stack of open panels. Panels, panes and their files come with the GUI
// code.
#pragma once

#include "framework/Singleton.h"

class PaneObject;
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
