/*
 * A click reported by the release-mode machine moves the owner's clock to its fade-out start;
 * without an owner nothing happens.
 */
#include "gui/PanelControlButtonLogo.h"

#include "gui/LogoObject.h"

PanelControlButtonLogo::PanelControlButtonLogo(LogoObject* owner) : owner_(owner) {}

PanelControlButtonLogo::~PanelControlButtonLogo() = default;

void PanelControlButtonLogo::Update() { UpdateRelease(); }

void PanelControlButtonLogo::Click() {
  if (owner_) owner_->SetClock(owner_->GetFadeOutStart());
}
