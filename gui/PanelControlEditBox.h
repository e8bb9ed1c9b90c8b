// A one-line text input whose caption shows the typed text with a blinking
// caret. It takes the keyboard from the moment it exists (it joins the
// application's focus stack), so while it lives characters and key presses
// go to it and button shortcuts are off. Enter clicks its ok button, Esc its
// cancel button; the ok button is enabled only while there is text.
#pragma once

#include <string>

#include "gui/PanelControl.h"

class PanelControlButton;
class TextEdit;

class PanelControlEditBox : public PanelControl {
 public:
  // Joins the focus stack.
  explicit PanelControlEditBox(CONTROL_DESCRIPTOR* descriptor);
  // Leaves the focus stack.
  ~PanelControlEditBox() override;

  // Kind 3.
  static PanelControlEditBox* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // The caret is placed again whenever the control moves.
  void OnTransformChanged() override;
  // The caption's caret effect joins the text sprite, which owns it.
  bool Init() override;
  // Digits, ASCII letters and '_' while the text is shorter than maxlen.
  void OnChar(std::uint8_t character) override;
  // Back, Enter, Esc, End, Home, Left, Right and Delete.
  void OnKeyDown(int key) override;

  std::string GetText() const { return before_ + after_; }
  // The caret goes after the text; the ok button follows the emptiness.
  void SetText(const char* text);
  const std::string& GetTextBeforeCaret() const { return before_; }
  TextEdit* GetCaret() const { return caret_; }
  // Caption, caret position and the ok button's enabled state.
  void Refresh();

 private:
  // The first node of the pane's subtree whose name begins with the name,
  // when it is a button.
  PanelControlButton* FindButton(const char* name) const;
  int GetMaxLength() const;

  std::string before_;
  std::string after_;
  TextEdit* caret_ = nullptr;  // the text sprite's
};
