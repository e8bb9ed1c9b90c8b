// A button that toggles a checked state on each click and shows its
// B_CHECKED or B_UNCHECKED sprites. The renderer sets the check boxes named
// "fullscreen" after a display-mode change; such a box also starts out
// showing the mode it is made in.
#pragma once

#include <cstdint>

#include "gui/PanelControlButton.h"

class PanelControlCheckBox : public PanelControlButton {
 public:
  PanelControlCheckBox();
  explicit PanelControlCheckBox(const char* name);
  explicit PanelControlCheckBox(CONTROL_DESCRIPTOR* descriptor);
  ~PanelControlCheckBox() override;

  // Kind 2.
  static PanelControlCheckBox* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // B_CHECKED sprites only while checked, else B_UNCHECKED ones only while
  // unchecked; every other sprite by the button's rule for flagged sprites,
  // so one without any B_* flag is not drawn.
  bool Collect(Gfx* gfx) override;
  // As a button's. A "fullscreen" box made in full screen starts checked:
  // unchecked, its first click would ask for the mode already there, and
  // nothing would change.
  bool Init() override;
  // Toggles, then clicks as a button does.
  void Click() override;

  bool IsChecked() const { return checked_ != 0; }
  void SetChecked(bool checked) { checked_ = checked ? 1 : 0; }

 private:
  std::uint8_t checked_ = 0;
};
