/*
 * Turns pointer and shortcut input into button looks and signals. Update runs one of two state
 * machines: release mode clicks when the mouse button comes up over the control, press mode as
 * soon as it goes down. Both keep their step in mouseState_ and hold the shared captured control
 * while the pointer is over them, so overlapping controls do not react together. SetState records
 * the look separately, restyles the caption, and Collect later picks the sprites that fit it.
 * Mouse clicks, shortcuts and the pane's exposure all end in Click.
 */
#include "gui/PanelControlButton.h"

#include "framework/Application.h"
#include "framework/CallTrace.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "gui/Style.h"
#include "render/device/Gfx.h"
#include "render/scene/Sprite.h"
#include "render/text/SpriteText.h"

namespace {

constexpr std::uint32_t kStateFlags =
    Sprite::B_NORMAL | Sprite::B_ACTIVE | Sprite::B_PRESSED | Sprite::B_DISABLED;

// Whether the renderer was busy at the previous update of any press-mode
// button.
bool g_wasBusy = false;

void Emit(unsigned signal, PanelControlButton* button) {
  if (Signal* s = GetSignal(signal)) (*s)(static_cast<TransformNode*>(button));
}

void SelectCursor(int index) {
  if (Gfx* gfx = Gfx::Current()) gfx->SelectCursor(index, false);
}

}  // namespace

PanelControlButton::PanelControlButton() = default;

PanelControlButton::PanelControlButton(const char* name) : PanelControl(name) {}

PanelControlButton::PanelControlButton(CONTROL_DESCRIPTOR* descriptor) : PanelControl(descriptor) {}

PanelControlButton::~PanelControlButton() {
  // The application holds the button as a shortcut receiver from Init on, so it has to drop it
  // before the object goes.
  if (Application* app = GetApp()) app->RemoveShortcut(this);
}

PanelControlButton* PanelControlButton::Create(TransformNode* parent,
                                               CONTROL_DESCRIPTOR* descriptor) {
  auto* button = new PanelControlButton(descriptor);
  Attach(button, parent);
  return button;
}

bool PanelControlButton::Init() {
  auto* d = dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
  if (d && d->GetShortcutCount() > 0)
    if (Application* app = GetApp()) app->AddShortcut(this);
  PanelControl::Init();
  // A value no state uses gets SetState past its equality test, so the normal caption style is
  // applied even on a repeated Init.
  state_ = -1;
  SetState(Sprite::B_NORMAL);
  return true;
}

bool PanelControlButton::ShowsFlaggedSprite(std::uint32_t flags) const {
  if (enabled_) return (flags & static_cast<std::uint32_t>(state_)) != 0;
  // A disabled button ignores state_ and shows the sprites marked for the disabled look.
  return (flags & Sprite::B_DISABLED) != 0;
}

bool PanelControlButton::Collect(Gfx* gfx) {
  for (int i = 0; i < GetSpriteCount(); ++i) {
    Sprite* s = GetSprite(i);
    const std::uint32_t flags = s->GetFlags();
    // Sprites with none of the four state flags belong to every look and are drawn in any state.
    if ((flags & kStateFlags) == 0 || ShowsFlaggedSprite(flags)) gfx->AddToDrawList(s);
  }
  return true;
}

void PanelControlButton::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  auto* d = dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
  if (!d || !d->style || !d->text || !d->text->text) return;
  int index = Style::STATE_NORMAL;
  if (!enabled_)
    index = Style::STATE_DISABLED;
  else if (state == Sprite::B_ACTIVE)
    index = Style::STATE_ACTIVE;
  else if (state == Sprite::B_PRESSED)
    index = Style::STATE_PRESSED;
  const StyleState* look = d->style->states[index];
  // A state without a look keeps the caption as the previous state left it.
  if (!look) return;
  SpriteText* text = GetOrCreateText();
  // Always, so that a state without a font name selects the first font.
  text->SetFontByName(look->font);
  text->SetScale(look->scale);
  text->SetAlign(static_cast<std::uint32_t>(d->text->align));
  // The sum starts from the descriptor's position each time, so offsets do not add up: (100, 20)
  // with offset (1, 1) gives (101, 21).
  text->Move(d->text->position + look->offset);
  text->SetColor(look->colour);
  SetText(d->text->text);
}

void PanelControlButton::Click() {
  // Cancelled first, so that the pane's countdown does not click its exposure button after the
  // user has already acted.
  if (PaneObject* pane = GetPane()) pane->CancelExposure();
  SetState(Sprite::B_ACTIVE);
  mouseState_ = MOUSE_IDLE;
  // Sent after both states are settled, so receivers find the button idle and with its active
  // look.
  Emit(SIGNAL_CONTROL_ACTION, this);
}

void PanelControlButton::OnChar(std::uint8_t key) {
  auto* d = dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
  if (!d) return;
  const int count = d->GetShortcutCount();
  // The keys are compared from element 1 up to and including count: a count of 2 reads elements 1
  // and 2.
  for (int i = 1; i <= count; ++i) {
    if (d->shortcuts[i] == key) {
      Click();
      return;
    }
  }
}

void PanelControlButton::ResetInput() {
  // Frees the capture whichever control holds it, and does so for a disabled button too, which
  // otherwise keeps its state.
  SetCapturedControl(nullptr);
  if (!enabled_) return;
  mouseState_ = MOUSE_IDLE;
  SetState(Sprite::B_NORMAL);
}

void PanelControlButton::Update() {
  auto* d = dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
  if (enabled_ && IsActive() && descriptor_) {
    if (d && d->press)
      UpdatePress();
    else
      UpdateRelease();
  } else if (GetCapturedControl() == this) {
    // A button disabled or hidden while it holds the capture has to give it up here, or no other
    // control could react to the pointer.
    SetCapturedControl(nullptr);
    mouseState_ = MOUSE_IDLE;
    SetState(Sprite::B_NORMAL);
  }
  PanelControl::Update();
}

bool PanelControlButton::ReadHover() {
  Mouse* mouse = Mouse::Instance();
  const math::vector2 p = IsFadeable() ? mouse->GetPosition() : mouse->GetRawPosition();
  return HitTest(p);
}

void PanelControlButton::UpdateRelease() {
  CallTrace trace("PanelControlButton::UpdateRelease");
  const bool hover = ReadHover();
  const bool down = Mouse::Instance()->IsDown(0);
  PanelControl* captured = GetCapturedControl();
  const bool owner = captured == this;

  if (mouseState_ == MOUSE_IDLE) {
    // Capture is taken on hover, before any press, and only while no control has it.
    if (hover && !captured) {
      SetCapturedControl(this);
      if (down) {
        // The pointer came in with the mouse button held. That press began elsewhere, so it has to
        // be released before a new one can count, and no entered signal is sent.
        mouseState_ = MOUSE_ENTERED_DOWN;
        SetState(Sprite::B_ACTIVE);
      } else {
        mouseState_ = MOUSE_HOVER;
        SetState(Sprite::B_ACTIVE);
        Emit(SIGNAL_POINTER_ENTERED, this);
      }
    } else if (!owner) {
      SetState(Sprite::B_NORMAL);
    }
    return;
  }
  if (!owner) return;

  switch (mouseState_) {
    case MOUSE_ENTERED_DOWN:
      if (hover && !down) {
        mouseState_ = MOUSE_HOVER;
      } else if (!hover) {
        SetCapturedControl(nullptr);
        mouseState_ = MOUSE_IDLE;
        SetState(Sprite::B_NORMAL);
      }
      break;
    case MOUSE_HOVER:
      if (hover && down) {
        mouseState_ = MOUSE_PRESSED;
        SetState(Sprite::B_PRESSED);
      } else if (!hover && down) {
        // The capture is kept, so coming back with the button still down resumes the press.
        mouseState_ = MOUSE_PRESSED_OUTSIDE;
      } else if (!hover) {
        SetCapturedControl(nullptr);
        mouseState_ = MOUSE_IDLE;
        SetState(Sprite::B_NORMAL);
        Emit(SIGNAL_POINTER_LEFT, this);
      }
      break;
    case MOUSE_PRESSED:
      if (hover && !down) {
        // The click: the button is released over the control.
        SetCapturedControl(nullptr);
        Click();
      } else if (!hover) {
        mouseState_ = MOUSE_PRESSED_OUTSIDE;
        SetState(Sprite::B_ACTIVE);
      }
      break;
    case MOUSE_PRESSED_OUTSIDE:
      // Hover is tested before the mouse button, so a returning pointer leads to the pressed state
      // first, and a click can follow from the next update.
      if (hover) {
        mouseState_ = MOUSE_PRESSED;
        SetState(Sprite::B_PRESSED);
      } else if (!down) {
        SetCapturedControl(nullptr);
        mouseState_ = MOUSE_IDLE;
        SetState(Sprite::B_NORMAL);
        Emit(SIGNAL_POINTER_LEFT, this);
      }
      break;
    default: break;
  }
}

void PanelControlButton::UpdatePress() {
  CallTrace trace("PanelControlButton::UpdatePress");
  const bool hover = ReadHover();
  const bool down = Mouse::Instance()->IsDown(0);
  Gfx* gfx = Gfx::Current();
  const bool busy = gfx && gfx->IsBusy();

  // The steps run in order, each seeing what the one before changed.
  if (mouseState_ == MOUSE_IDLE && hover && !GetCapturedControl() && !down && !busy) {
    SetCapturedControl(this);
    mouseState_ = MOUSE_HOVER;
    SetState(Sprite::B_ACTIVE);
    Emit(SIGNAL_POINTER_ENTERED, this);
    SelectCursor(1);
  }
  if (mouseState_ == MOUSE_HOVER) {
    if (GetCapturedControl() == this) {
      if (hover && down && !busy) {
        Click();
        // Click leaves the active look and the idle state behind, so the pressed look and state
        // have to be set after it.
        SetState(Sprite::B_PRESSED);
        mouseState_ = MOUSE_PRESSED_PRESS_MODE;
        SelectCursor(2);
      } else if (!hover) {
        SetCapturedControl(nullptr);
        SetState(Sprite::B_NORMAL);
        mouseState_ = MOUSE_IDLE;
        Emit(SIGNAL_POINTER_LEFT, this);
        SelectCursor(0);
      } else if (!busy && g_wasBusy) {
        // The pointer has been resting here while the renderer was busy; no change of state would
        // select the hover cursor again.
        SelectCursor(1);
      }
    } else if (!GetCapturedControl()) {
      mouseState_ = MOUSE_IDLE;
    }
  }
  if (mouseState_ == MOUSE_PRESSED_PRESS_MODE) {
    if (GetCapturedControl() == this) {
      // While the renderer is busy neither branch applies, so the button stays pressed even if it
      // is released or the pointer leaves.
      if (hover && !down && !busy) {
        mouseState_ = MOUSE_HOVER;
        SetState(Sprite::B_ACTIVE);
        SelectCursor(1);
      } else if (!hover && !busy) {
        SetCapturedControl(nullptr);
        SetState(Sprite::B_NORMAL);
        mouseState_ = MOUSE_IDLE;
        Emit(SIGNAL_POINTER_LEFT, this);
        SelectCursor(0);
      }
    } else {
      // The click's action may have taken the capture away in this same frame; the button then
      // starts over from idle.
      mouseState_ = MOUSE_IDLE;
    }
  }
  g_wasBusy = busy;
}
