// The progress bar control; its drawing and value come with the GUI code.
#pragma once

#include "gui/PanelControl.h"

class PanelControlProgress : public PanelControl {
 public:
  using PanelControl::PanelControl;
  ~PanelControlProgress() override;
};
