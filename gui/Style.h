// A named look of a button's caption in its four states: normal, active
// (pointer over it), pressed and disabled. PanelManager owns the styles;
// button descriptors point at them.
#pragma once

#include <cstdint>

#include "framework/Vector2.h"

// One Normal, Active, Pressed or Disabled element.
struct StyleState {
  StyleState() = default;
  ~StyleState();
  StyleState(const StyleState&) = delete;
  StyleState& operator=(const StyleState&) = delete;

  char* font = nullptr;  // new[] copy, or null
  float scale = 1.0f;
  math::vector2 offset{0.0f, 0.0f};
  std::uint32_t colour = 0xFFFFFFFFu;
};

struct Style {
  enum State { STATE_NORMAL = 0, STATE_ACTIVE = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };
  static constexpr int kStateCount = 4;

  Style() = default;
  // Deletes the states that were read.
  ~Style();
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;

  // Owned; null until the state's element has been read.
  StyleState* states[kStateCount] = {};
};
