// The in-memory form of the panel files: what a panel is called, how it
// opens, closes, blocks and sounds, and which controls it has. Strings are
// new[] copies owned by the record that holds them, null when absent;
// functor and animation ids are -1 for none. PanelManager owns the panel
// descriptors; panes and controls only point at them.
#pragma once

#include <cstdint>

#include "framework/Vector2.h"

struct Style;

// One FadeIn or FadeOut element. Moving a record moves its string along.
struct TRANSITION_DESCRIPTOR {
  TRANSITION_DESCRIPTOR() = default;
  ~TRANSITION_DESCRIPTOR();
  TRANSITION_DESCRIPTOR(TRANSITION_DESCRIPTOR&& other) noexcept;
  TRANSITION_DESCRIPTOR& operator=(TRANSITION_DESCRIPTOR&& other) noexcept;
  TRANSITION_DESCRIPTOR(const TRANSITION_DESCRIPTOR&) = delete;
  TRANSITION_DESCRIPTOR& operator=(const TRANSITION_DESCRIPTOR&) = delete;

  // The other panel's name (the one before for a fade-in, the one after for
  // a fade-out); null means any.
  char* panel = nullptr;
  std::int32_t animation = -1;
  // Milliseconds; a duration of 0 or less takes the animation's own.
  std::int32_t duration = 0;
  std::int32_t enable = 0;
  // Positive waits before the start; negative starts this far in.
  std::int32_t delay = 0;
};

// The Text element of a control.
struct TextDescriptor {
  TextDescriptor() = default;
  ~TextDescriptor();
  TextDescriptor(const TextDescriptor&) = delete;
  TextDescriptor& operator=(const TextDescriptor&) = delete;

  char* text = nullptr;  // "$ID_..." is looked up in the string table
  char* font = nullptr;
  std::uint32_t colour = 0xFFFFFFFFu;
  std::int32_t align = 1;
  std::uint8_t pixels = 0;
  math::vector2 position{0.0f, 0.0f};
  std::uint32_t flag = 0;
};

// One PanelControl element; kinds 0 (plain) and 4 (progress bar) use it as
// it is. Controls form lists through next and child.
struct CONTROL_DESCRIPTOR {
  enum Kind : std::int32_t {
    KIND_PLAIN = 0,
    KIND_BUTTON = 1,
    KIND_CHECKBOX = 2,
    KIND_EDITBOX = 3,
    KIND_PROGRESS = 4,
    KIND_SLIDER = 5,
  };

  CONTROL_DESCRIPTOR() = default;
  // Releases whatever Release has not freed yet.
  virtual ~CONTROL_DESCRIPTOR();
  CONTROL_DESCRIPTOR(const CONTROL_DESCRIPTOR&) = delete;
  CONTROL_DESCRIPTOR& operator=(const CONTROL_DESCRIPTOR&) = delete;

  // Frees what the descriptor owns, not the descriptor itself: the derived
  // part, then name, model, the child subtree, every later sibling and the
  // text. Releasing the head of a list frees the whole list once; a second
  // call frees nothing.
  virtual void Release();

  char* name = nullptr;
  math::vector2 position{0.0f, 0.0f};
  math::vector2 scale{1.0f, 1.0f};
  float rotation = 0.0f;  // radians
  char* model = nullptr;
  CONTROL_DESCRIPTOR* next = nullptr;
  CONTROL_DESCRIPTOR* child = nullptr;
  std::int32_t kind = KIND_PLAIN;
  TextDescriptor* text = nullptr;
  std::uint8_t absolute = 1;
  std::uint8_t showchilds = 0;
  std::uint8_t hide = 0;
  std::int32_t animation = -1;
};

// Buttons and check boxes (kinds 1 and 2).
struct BUTTON_DESCRIPTOR : CONTROL_DESCRIPTOR {
  // The count is one byte read as a signed value, so no more keys than this
  // take part.
  static constexpr int kMaxShortcuts = 127;

  ~BUTTON_DESCRIPTOR() override;
  void Release() override;

  // Element 0 is the count n, then n action ids in document order; null
  // without actions.
  std::int32_t* actions = nullptr;
  // n entries: the "param" of action i, or null; null without actions.
  char** params = nullptr;
  // Element 0 is the count, then the key codes; null without keys.
  std::uint8_t* shortcuts = nullptr;
  std::uint8_t press = 0;
  Style* style = nullptr;  // not owned

  int GetActionCount() const { return actions ? actions[0] : 0; }
  int GetShortcutCount() const { return shortcuts ? shortcuts[0] : 0; }
};

// Edit boxes (kind 3).
struct EDITOR_DESCRIPTOR : CONTROL_DESCRIPTOR {
  // The caption passes through a 511-character buffer along with the
  // caret sign, so a longer text could never show.
  static constexpr int kMaxLength = 500;

  ~EDITOR_DESCRIPTOR() override;
  void Release() override;

  char* okButton = nullptr;
  char* cancelButton = nullptr;
  std::int32_t maxlen = 10;
  char cursor = '|';
};

// Horizontal sliders (kind 5).
struct SLIDER_DESCRIPTOR : CONTROL_DESCRIPTOR {
  std::int32_t offset = 0;  // pixels added to the thumb's track
};

// One Panel element.
struct PANEL_DESCRIPTOR {
  PANEL_DESCRIPTOR() = default;
  ~PANEL_DESCRIPTOR();
  PANEL_DESCRIPTOR(const PANEL_DESCRIPTOR&) = delete;
  PANEL_DESCRIPTOR& operator=(const PANEL_DESCRIPTOR&) = delete;

  char* name = nullptr;
  std::uint8_t fadeable = 0;
  std::uint8_t modal = 0;
  std::uint8_t moveable = 0;
  // new[] arrays, null with a count of 0 when there are none.
  TRANSITION_DESCRIPTOR* fadeOut = nullptr;
  std::uint32_t fadeOutCount = 0;
  TRANSITION_DESCRIPTOR* fadeIn = nullptr;
  std::uint32_t fadeInCount = 0;
  float exposure = -1.0f;  // seconds, -1 off
  std::int32_t createFunc = -1;
  std::int32_t destroyFunc = -1;
  std::int32_t animFunc = -1;
  std::int32_t layer = 0;
  std::uint8_t dynamic = 0;
  CONTROL_DESCRIPTOR* firstControl = nullptr;
  char* music = nullptr;
  math::vector2 position{0.0f, 0.0f};
};
