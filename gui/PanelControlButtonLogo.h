// The image of a logo, drawn as a release-mode button that covers the whole
// screen: clicking it while the logo is held skips to the fade-out. It has
// no descriptor, so no style, caption, shortcut or action.
#pragma once

#include "gui/PanelControlButton.h"

class LogoObject;

class PanelControlButtonLogo : public PanelControlButton {
 public:
  // The owner is not owned: it is the button's parent.
  explicit PanelControlButtonLogo(LogoObject* owner);
  ~PanelControlButtonLogo() override;

  // Only the release-mode machine: no child controls, no enabled test.
  void Update() override;
  // The owner's clock jumps to its fade-out; no signal.
  void Click() override;

 private:
  LogoObject* owner_;
};
