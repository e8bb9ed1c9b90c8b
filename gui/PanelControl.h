// The base of every control: a model built from its control descriptor and
// placed in a pane's subtree. It applies the descriptor (model, place,
// scale, rotation, caption, the pane's layer band) and passes the frame
// update on to its child controls. The factories of every kind share its
// way of attaching the new control.
#pragma once

#include <cstdint>

#include "render/scene/Model.h"

class PaneObject;
struct CONTROL_DESCRIPTOR;

class PanelControl : public Model {
 public:
  PanelControl();
  explicit PanelControl(const char* name);
  // The descriptor is not owned; it outlives the control.
  explicit PanelControl(CONTROL_DESCRIPTOR* descriptor);
  // Stops the control's animations and frees the captured control when it
  // holds it.
  ~PanelControl() override;

  // Kind 0: a new control under the parent (the renderer's root for null).
  static PanelControl* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // The model by name, then the descriptor's values.
  virtual bool Init();
  using Model::Update;
  // Once a frame: the child controls, unless the panel stack has changed.
  virtual void Update();
  virtual void OnChar(std::uint8_t character);
  virtual void OnKeyDown(int key);
  virtual void SetEnabled(bool enabled);
  // Hover, press and capture are dropped; the base passes it on.
  virtual void ResetInput();

  // Position, children shown, name, merged bounds, scale, rotation, caption,
  // layer band and hiding, in that order.
  void ApplyDescriptor();
  CONTROL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
  bool IsEnabled() const { return enabled_ != 0; }
  void SetTriggered(bool triggered) { triggered_ = triggered ? 1 : 0; }
  bool IsTriggered() const { return triggered_ != 0; }
  // The parent when it is a pane; else the parent control's pane; else null.
  PaneObject* GetPane() const;
  // This control when its model has the id, else the first of its child
  // controls, depth first; null when none.
  PanelControl* FindControlByModelId(int id);

 protected:
  // Links the new control under the parent; under a dynamic parent it and
  // its subtree become dynamic too.
  static void Attach(PanelControl* control, TransformNode* parent);
  void UpdateChildControls();

  CONTROL_DESCRIPTOR* descriptor_ = nullptr;
  std::uint8_t triggered_ = 0;
  std::uint8_t enabled_ = 1;
};
