// An open panel's node. Transitions, dragging and its controls come with the
// GUI code; the keyboard routing asks whether the pane takes input.
#pragma once

#include "render/scene/Model.h"

class CustomData;

class PaneObject : public Model {
 public:
  using Model::Model;
  ~PaneObject() override;

  // Enabled and not blocked; with requireReady also done opening.
  bool IsActive(bool requireReady) const;
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void SetReady(bool ready) { ready_ = ready; }
  void SetBlocked(bool blocked) { blocked_ = blocked; }

  // Takes ownership of the data and makes the pane its owner; null leaves
  // the pane without data. Only the data attached last is deleted by the
  // pane, when the pane is destroyed.
  void SetCustomData(CustomData* data);
  CustomData* GetCustomData() const { return customData_; }

 private:
  bool enabled_ = true;
  bool ready_ = true;
  bool blocked_ = false;
  CustomData* customData_ = nullptr;
};
