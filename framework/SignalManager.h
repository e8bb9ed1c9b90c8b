// The table of numbered signals.
#pragma once

#include <memory>
#include <vector>

#include "framework/Signal.h"
#include "framework/Singleton.h"

enum SignalId : unsigned {
  SIGNAL_PANEL_OPENED = 0,
  SIGNAL_PANEL_DESTROYED = 1,
  SIGNAL_CONTROL_ACTION = 2,
  SIGNAL_POINTER_ENTERED = 3,
  SIGNAL_POINTER_LEFT = 4,
  SIGNAL_SLIDER_COMMITTED = 5,
  SIGNAL_SLIDER_CHANGING = 6,
  SIGNAL_ANIMATION_COMPLETE = 7,
  SIGNAL_PROGRESS_SET = 8,
  SIGNAL_ANIMATION_EVENT = 11,
  SIGNAL_GLOBAL_PAUSE_CHANGED = 12,
  SIGNAL_PAUSE_REQUEST = 13,
  SIGNAL_PARTICLES_FINISHED = 17,
  SIGNAL_ONLINE_FINISHED = 18,
  SIGNAL_GAME = 19,
  SIGNAL_LEVEL_WON = 20,
};

class SignalManager : public Singleton<SignalManager> {
 public:
  SignalManager();
  ~SignalManager() override;

  // Null for an id outside the table.
  Signal* GetSignal(unsigned id);
  // Adds n signals at the end; every signal keeps its listeners.
  bool AddSignals(unsigned n);
  unsigned GetCount() const { return count_; }

 private:
  // Records never move, so the first listener's link to its head stays valid.
  std::vector<std::unique_ptr<Signal>> signals_;
  unsigned count_ = 0;
};

// The signal of that id, or null (shorthand for the getter).
Signal* GetSignal(unsigned id);
