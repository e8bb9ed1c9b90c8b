// An open panel's node. Transitions, dragging and its controls come with the
// GUI code; the keyboard routing asks whether the pane takes input.
#pragma once

#include "render/scene/Model.h"

class PaneObject : public Model {
 public:
  using Model::Model;
  ~PaneObject() override;

  // Enabled and not blocked; with requireReady also done opening.
  bool IsActive(bool requireReady) const;
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void SetReady(bool ready) { ready_ = ready; }
  void SetBlocked(bool blocked) { blocked_ = blocked; }

 private:
  bool enabled_ = true;
  bool ready_ = true;
  bool blocked_ = false;
};
