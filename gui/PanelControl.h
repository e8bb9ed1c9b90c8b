// The base of every control. Descriptors, drawing and the mouse come with
// the GUI code; the keyboard routing needs the key entries, the enabled
// flag and the control's pane.
#pragma once

#include <cstdint>

#include "render/scene/Model.h"

class PaneObject;

class PanelControl : public Model {
 public:
  using Model::Model;
  ~PanelControl() override;

  virtual void OnChar(std::uint8_t character) { (void)character; }
  virtual void OnKeyDown(int key) { (void)key; }
  virtual void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
  bool IsEnabled() const { return enabled_ != 0; }
  // The parent when it is a pane; else the parent control's pane; else null.
  PaneObject* GetPane() const;

 private:
  std::uint8_t enabled_ = 1;
};
