/*
 * Holds the typed text as two strings, before_ and after_, that meet at the caret, so moving the
 * caret means moving characters from one to the other. Character and key input change the strings,
 * then Refresh rebuilds the caption, places the caret and brings the ok button in line with the
 * text. The buttons are looked up by name in the pane each time they are needed, so no pointer to
 * them is kept.
 */
#include "gui/PanelControlEditBox.h"

#include "framework/Application.h"
#include "framework/StringUtil.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButton.h"
#include "render/text/SpriteText.h"
#include "render/text/TextEdit.h"

namespace {

enum Key {
  KEY_BACK = 8,
  KEY_ENTER = 13,
  KEY_ESCAPE = 27,
  KEY_END = 35,
  KEY_HOME = 36,
  KEY_LEFT = 37,
  KEY_RIGHT = 39,
  KEY_DELETE = 46,
};

// Bytes from 128 up arrive here as negative values and fail each range.
bool IsAccepted(signed char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

PanelControlEditBox::PanelControlEditBox(CONTROL_DESCRIPTOR* descriptor) : PanelControl(descriptor) {
  if (Application* app = GetApp()) app->PushFocus(this);
}

PanelControlEditBox::~PanelControlEditBox() {
  if (Application* app = GetApp()) app->RemoveFocus(this);
}

PanelControlEditBox* PanelControlEditBox::Create(TransformNode* parent,
                                                 CONTROL_DESCRIPTOR* descriptor) {
  auto* box = new PanelControlEditBox(descriptor);
  Attach(box, parent);
  return box;
}

void PanelControlEditBox::OnTransformChanged() {
  PanelControl::OnTransformChanged();
  Refresh();
}

bool PanelControlEditBox::Init() {
  const bool result = PanelControl::Init();
  // Refresh can run before this point, through OnTransformChanged, which is why it tests caret_
  // for null.
  caret_ = new TextEdit(GetOrCreateText());
  Refresh();
  return result;
}

int PanelControlEditBox::GetMaxLength() const {
  const auto* d = dynamic_cast<const EDITOR_DESCRIPTOR*>(descriptor_);
  const int length = d ? d->maxlen : 10;
  // A descriptor that is not an EDITOR_DESCRIPTOR gives a limit of 10; a larger maxlen is cut to
  // kMaxLength.
  return length > EDITOR_DESCRIPTOR::kMaxLength ? EDITOR_DESCRIPTOR::kMaxLength : length;
}

void PanelControlEditBox::OnChar(std::uint8_t character) {
  const auto c = static_cast<signed char>(character);
  if (!IsAccepted(c)) return;
  // Both halves count towards the limit. With a limit of 10, 6 characters before the caret and 4
  // after it, the new character is dropped.
  if (static_cast<int>(before_.size() + after_.size()) < GetMaxLength()) before_ += c;
  Refresh();
}

void PanelControlEditBox::OnKeyDown(int key) {
  const auto* d = dynamic_cast<const EDITOR_DESCRIPTOR*>(descriptor_);
  switch (key & 0xFF) {
    case KEY_BACK:
      if (!before_.empty()) before_.pop_back();
      break;
    case KEY_ENTER:
    case KEY_ESCAPE: {
      // Enter and Esc leave the text alone, so this case returns without reaching the Refresh at
      // the end, whether or not a button was clicked.
      const char* name = d ? ((key & 0xFF) == KEY_ENTER ? d->okButton : d->cancelButton) : nullptr;
      if (!name) return;
      PanelControlButton* button = FindButton(name);
      if (button && button->IsEnabled()) button->Click();
      return;
    }
    case KEY_END:
      if (after_.empty()) return;
      before_ += after_;
      after_.clear();
      break;
    case KEY_HOME:
      if (before_.empty()) return;
      // With "ab" before the caret and "cd" after it, after_ becomes "abcd" and before_ empty. The
      // order of the sum keeps the text unchanged.
      after_ = before_ + after_;
      before_.clear();
      break;
    case KEY_LEFT:
      if (before_.empty()) return;
      after_.insert(after_.begin(), before_.back());
      before_.pop_back();
      break;
    case KEY_RIGHT:
      if (after_.empty()) return;
      before_ += after_.front();
      after_.erase(after_.begin());
      break;
    case KEY_DELETE:
      if (after_.empty()) return;
      after_.erase(after_.begin());
      break;
    default: return;
  }
  Refresh();
}

void PanelControlEditBox::SetText(const char* text) {
  before_ = text ? text : "";
  after_.clear();
  // Text from the game is held to the same limit as typed text.
  if (static_cast<int>(before_.size()) > GetMaxLength())
    before_.resize(static_cast<std::size_t>(GetMaxLength()));
  Refresh();
  const auto* d = dynamic_cast<const EDITOR_DESCRIPTOR*>(descriptor_);
  if (d && d->okButton)
    if (PanelControlButton* ok = FindButton(d->okButton)) ok->SetEnabled(!GetText().empty());
}

PanelControlButton* PanelControlEditBox::FindButton(const char* name) const {
  PaneObject* pane = GetPane();
  if (!pane || !name) return nullptr;
  return dynamic_cast<PanelControlButton*>(pane->FindChild(name, false));
}

void PanelControlEditBox::Refresh() {
  const auto* d = dynamic_cast<const EDITOR_DESCRIPTOR*>(descriptor_);
  const char cursor = d ? d->cursor : '|';
  // The qualifier is needed because this class's own SetText hides the caption setter and calls
  // Refresh itself. The cursor character goes at the end of the string, not at the caret: "ab" and
  // "cd" with '|' give "abcd|", and SetCursor gets 2.
  Model::SetText(FormatString("%s%s%c", before_.c_str(), after_.c_str(), cursor));
  if (caret_) caret_->SetCursor(static_cast<int>(before_.size()));
  if (!d || !d->okButton) return;
  PanelControlButton* ok = FindButton(d->okButton);
  if (!ok) return;
  const bool empty = before_.empty() && after_.empty();
  // SetEnabled is called only when the button's state differs from what the text asks for, so
  // typing further characters does not set it again.
  if (empty && ok->IsEnabled())
    ok->SetEnabled(false);
  else if (!empty && !ok->IsEnabled())
    ok->SetEnabled(true);
}
