// The progress bar control; its drawing comes with the GUI code. The value
// runs from 0 to 1, and every change of it is told through signal 8.
#pragma once

#include "gui/PanelControl.h"

class PanelControlProgress : public PanelControl {
 public:
  using PanelControl::PanelControl;
  ~PanelControlProgress() override;

  // Clamps to 0..1, stores the value and emits signal 8 with the control.
  void SetValue(float value);
  float GetValue() const { return value_; }

 private:
  float value_ = 0.0f;
};
