/*
 * Frees and moves the heap data behind panel descriptors. A control tree is released through
 * children by recursion and siblings by a loop, and pointers are nulled on the way so that the
 * destructor running afterwards frees nothing twice. Derived controls release their own part
 * before calling the base version.
 */
#include "gui/Descriptors.h"

#include <utility>

#include "gui/Style.h"

TRANSITION_DESCRIPTOR::~TRANSITION_DESCRIPTOR() { delete[] panel; }

// The source is left with a null panel, so its destructor does not free the string that now
// belongs here.
TRANSITION_DESCRIPTOR::TRANSITION_DESCRIPTOR(TRANSITION_DESCRIPTOR&& other) noexcept
    : panel(std::exchange(other.panel, nullptr)),
      animation(other.animation),
      duration(other.duration),
      enable(other.enable),
      delay(other.delay) {}

TRANSITION_DESCRIPTOR& TRANSITION_DESCRIPTOR::operator=(TRANSITION_DESCRIPTOR&& other) noexcept {
  // Without this test a self-move would free the string and then keep the dangling pointer.
  if (this != &other) {
    delete[] panel;
    panel = std::exchange(other.panel, nullptr);
    animation = other.animation;
    duration = other.duration;
    enable = other.enable;
    delay = other.delay;
  }
  return *this;
}

TextDescriptor::~TextDescriptor() {
  delete[] text;
  delete[] font;
}

CONTROL_DESCRIPTOR::~CONTROL_DESCRIPTOR() { CONTROL_DESCRIPTOR::Release(); }

void CONTROL_DESCRIPTOR::Release() {
  delete[] name;
  name = nullptr;
  delete[] model;
  model = nullptr;
  if (child) {
    child->Release();
    delete child;
    child = nullptr;
  }
  // Siblings go one after the other rather than each inside the one before:
  // a panel file may hold more controls in a row than the stack has frames.
  CONTROL_DESCRIPTOR* sibling = next;
  next = nullptr;
  while (sibling) {
    CONTROL_DESCRIPTOR* after = sibling->next;
    // Cut off before Release, which would otherwise recurse along the row. For A, B, C, releasing
    // A frees B and then C from this one loop.
    sibling->next = nullptr;
    sibling->Release();
    delete sibling;
    sibling = after;
  }
  delete text;
  text = nullptr;
}

BUTTON_DESCRIPTOR::~BUTTON_DESCRIPTOR() { BUTTON_DESCRIPTOR::Release(); }

void BUTTON_DESCRIPTOR::Release() {
  if (params) {
    // The count lives in actions[0], so the params must go before actions is freed.
    const int n = GetActionCount();
    for (int i = 0; i < n; ++i) delete[] params[i];
    delete[] params;
    params = nullptr;
  }
  delete[] actions;
  actions = nullptr;
  delete[] shortcuts;
  shortcuts = nullptr;
  CONTROL_DESCRIPTOR::Release();
}

EDITOR_DESCRIPTOR::~EDITOR_DESCRIPTOR() { EDITOR_DESCRIPTOR::Release(); }

void EDITOR_DESCRIPTOR::Release() {
  delete[] okButton;
  okButton = nullptr;
  delete[] cancelButton;
  cancelButton = nullptr;
  CONTROL_DESCRIPTOR::Release();
}

PANEL_DESCRIPTOR::~PANEL_DESCRIPTOR() {
  delete[] name;
  delete[] music;
  delete[] fadeOut;
  delete[] fadeIn;
  if (firstControl) {
    // Releasing the head frees its subtree and all its siblings, leaving only the head itself to
    // delete.
    firstControl->Release();
    delete firstControl;
  }
}

StyleState::~StyleState() { delete[] font; }

Style::~Style() {
  for (StyleState*& state : states) {
    delete state;
    state = nullptr;
  }
}
