// A control that clicks: a mouse state machine in two modes (click when the
// button is released over it, or when it goes down over it), the captured
// control shared by every button and slider, sprites shown by the B_* state
// flags, a caption styled per state, shortcut keys, and the control action
// signal 2 that runs the button's actions.
#pragma once

#include <cstdint>

#include "gui/PanelControl.h"

class PanelControlButton : public PanelControl {
 public:
  // The states of the mouse machine.
  enum MouseState {
    MOUSE_IDLE = 0,
    MOUSE_HOVER = 1,
    MOUSE_PRESSED_PRESS_MODE = 2,
    MOUSE_ENTERED_DOWN = 3,
    MOUSE_PRESSED = 4,
    MOUSE_PRESSED_OUTSIDE = 5,
  };

  PanelControlButton();
  explicit PanelControlButton(const char* name);
  explicit PanelControlButton(CONTROL_DESCRIPTOR* descriptor);
  // Leaves the application's shortcut list.
  ~PanelControlButton() override;

  // Kind 1.
  static PanelControlButton* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // Sprites with none of the four state flags always; the others while
  // their flags share a bit with the state (B_DISABLED while disabled).
  bool Collect(Gfx* gfx) override;
  // Joins the shortcut list when the descriptor has keys; starts B_NORMAL.
  bool Init() override;
  void Update() override;
  // A shortcut key of the button clicks it, once.
  void OnChar(std::uint8_t key) override;
  // Frees the captured control, whoever holds it; an enabled button goes
  // back to idle and B_NORMAL. Child controls are not told.
  void ResetInput() override;
  // Cancels the pane's exposure, shows B_ACTIVE and emits signal 2.
  virtual void Click();

  int GetState() const { return state_; }
  // An unchanged state does nothing; otherwise a styled caption takes the
  // look of the state.
  void SetState(int state);
  int GetMouseState() const { return mouseState_; }

  // The two machines; each reads the pointer, whether it is over the
  // button and whether the left button is held.
  void UpdateRelease();
  void UpdatePress();

 protected:
  // Whether a sprite with these flags is drawn by the button's rule.
  bool ShowsFlaggedSprite(std::uint32_t flags) const;
  // The pointer (the faded position for a fadeable control) and whether it
  // is over the button.
  bool ReadHover();

  int state_ = -1;
  int mouseState_ = MOUSE_IDLE;
};
