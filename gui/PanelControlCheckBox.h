// A button that toggles a checked state on each click. Its drawing, clicks
// and descriptor come with the GUI code; the renderer sets the "fullscreen"
// check boxes after a display-mode change.
#pragma once

#include <cstdint>

#include "gui/PanelControl.h"

class PanelControlCheckBox : public PanelControl {
 public:
  using PanelControl::PanelControl;
  ~PanelControlCheckBox() override;

  bool IsChecked() const { return checked_ != 0; }
  void SetChecked(bool checked) { checked_ = checked ? 1 : 0; }

 private:
  std::uint8_t checked_ = 0;
};
