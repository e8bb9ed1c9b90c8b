// Named callbacks run by id, and the engine's built-in actions. The
// registries and their signal handlers come with the GUI's descriptors;
// the actions that need no descriptor are here already.
#pragma once

#include "framework/Singleton.h"

class PanelControl;

class Functors : public Singleton<Functors> {
 public:
  Functors();
  ~Functors() override;
  // Connects the handlers and registers the built-in actions.
  virtual void Initialize();
  bool IsInitialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

// "pause": signal 13 with true when the pause counter is 0, then the pause.
void ActionPause(PanelControl* control);
// "resume": signal 13 with false when the pause counter is 1, then resume.
void ActionResume(PanelControl* control);
// "exit": saves the state and destroys the renderer's window, which ends
// the program. Closing the window runs it too.
void ActionExit(PanelControl* control);
