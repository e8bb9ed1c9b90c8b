/*
 * Keeps a checked flag beside the button's own state and lets it pick which sprites are drawn.
 * Mouse handling and the click signal stay with PanelControlButton.
 */
#include "gui/PanelControlCheckBox.h"

#include <cstring>

#include "render/device/Gfx.h"
#include "render/scene/Sprite.h"

PanelControlCheckBox::PanelControlCheckBox() = default;

PanelControlCheckBox::PanelControlCheckBox(const char* name) : PanelControlButton(name) {}

PanelControlCheckBox::PanelControlCheckBox(CONTROL_DESCRIPTOR* descriptor)
    : PanelControlButton(descriptor) {}

PanelControlCheckBox::~PanelControlCheckBox() = default;

PanelControlCheckBox* PanelControlCheckBox::Create(TransformNode* parent,
                                                   CONTROL_DESCRIPTOR* descriptor) {
  auto* box = new PanelControlCheckBox(descriptor);
  Attach(box, parent);
  return box;
}

bool PanelControlCheckBox::Collect(Gfx* gfx) {
  for (int i = 0; i < GetSpriteCount(); ++i) {
    Sprite* s = GetSprite(i);
    const std::uint32_t flags = s->GetFlags();
    bool shown;
    // B_CHECKED is tested first, so a sprite with both flags is drawn only while checked; either
    // flag overrides the state flags.
    if (flags & Sprite::B_CHECKED)
      shown = checked_ != 0;
    else if (flags & Sprite::B_UNCHECKED)
      shown = checked_ == 0;
    else
      shown = ShowsFlaggedSprite(flags);
    if (shown) gfx->AddToDrawList(s);
  }
  return true;
}

bool PanelControlCheckBox::Init() {
  const bool ok = PanelControlButton::Init();
  // The same boxes the renderer sets after a switch: by the name's start.
  static const char kFullscreen[] = "fullscreen";
  // sizeof counts the terminating zero, so 10 characters are compared and a name such as
  // "fullscreen2" matches too.
  if (Gfx::Exists() && std::strncmp(GetName(), kFullscreen, sizeof kFullscreen - 1) == 0)
    checked_ = Gfx::Instance()->IsWindowed() ? 0 : 1;
  return ok;
}

void PanelControlCheckBox::Click() {
  // The flag flips before the base click emits its signal, so a handler reading IsChecked gets the
  // new value.
  checked_ = checked_ ? 0 : 1;
  PanelControlButton::Click();
}
