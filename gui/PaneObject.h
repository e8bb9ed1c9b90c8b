// The root node of one open panel: it holds the panel's controls as
// children, plays the panel's fade-in and fade-out (animations chosen by the
// name of the neighbouring panel), decides whether the panel takes input
// (blockers from modal panels, a wait after the fade-in), clicks its
// "exposure" button when the exposure time runs out, can be dragged, and
// updates its controls once a frame. It owns the CustomData attached to it.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Rect.h"
#include "framework/Vector2.h"
#include "render/motion/PlayingAnimation.h"
#include "render/scene/TransformNode.h"

class CustomData;
class PanelControl;
struct PANEL_DESCRIPTOR;
struct TRANSITION_DESCRIPTOR;

class PaneObject : public TransformNode {
 public:
  PaneObject();
  explicit PaneObject(const char* name);
  // Signal 1 with the pane, its animations stopped, its stack entry
  // forgotten (each while its manager exists); then the custom data goes,
  // and after it the controls.
  ~PaneObject() override;

  // Every child that follows the pane's colour takes it; the pane itself
  // draws nothing.
  void SetColor(std::uint32_t argb, int mode) override;
  // Only with recursive, and then on every child.
  void SetLayer(int layer, bool lowest, bool recursive) override;
  int GetLayer(bool lowest, bool recursive) const override;
  using TransformNode::Update;
  // Once a frame from the panel manager.
  virtual void Update();

  void SetDescriptor(PANEL_DESCRIPTOR* descriptor) { descriptor_ = descriptor; }
  PANEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }

  // Takes ownership of the data and makes the pane its owner; null leaves
  // the pane without data. Data attached before is deleted.
  void SetCustomData(CustomData* data);
  CustomData* GetCustomData() const { return customData_; }

  // The fade-in after the panel named (the overlay's partners choose for an
  // overlay pane).
  void Open(const char* previousName);
  // The fade-out towards the panel named; its end asks the manager to
  // remove the pane. A closing pane ignores it.
  void Close(const char* successorName);
  bool IsOpen() const { return closing_ == 0; }
  // Enabled and not blocked; with requireReady also done opening.
  bool IsActive(bool requireReady) const;
  void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
  void SetReady(bool ready) { ready_ = ready ? 1 : 0; }
  bool IsReady() const { return ready_ != 0; }

  // A blocker is held once.
  void AddBlocker(PaneObject* blocker);
  void RemoveBlocker(PaneObject* blocker);
  const std::vector<PaneObject*>& GetBlockers() const { return blockers_; }
  void SetOverlay(bool overlay) { overlay_ = overlay ? 1 : 0; }
  bool IsOverlay() const { return overlay_ != 0; }

  void SetExposure(float seconds) { exposure_ = seconds; }
  float GetExposure() const { return exposure_; }
  void CancelExposure() { exposure_ = -1.0f; }
  float GetLifetime() const { return lifetime_; }
  // The descriptor's layer, 0 without one.
  int GetLayerIndex() const;
  // Every child control loses hover, press and capture.
  void ResetControls();
  // Depth first through the controls; null when none has the model.
  PanelControl* FindControlByModelId(int id);

  bool IsDragging() const { return dragging_ != 0; }
  const math::rect& GetBounds() const { return bounds_; }
  void SetBounds(const math::rect& bounds) { bounds_ = bounds; }

  // Signal 0 with the pane; the manager calls it right after the push.
  void EmitCreated();

  // The first record for the name (null names count as equal), else the
  // one without a name; null and index -1 when there is neither.
  const TRANSITION_DESCRIPTOR* FindFadeIn(const char* name, int* index) const;
  const TRANSITION_DESCRIPTOR* FindFadeOut(const char* name, int* index) const;
  // Panes of the stack (closing ones too) with a descriptor, once for each
  // of their fade-out (fade-in) records that names this pane.
  std::vector<PaneObject*> CollectFadeOutPartners();
  std::vector<PaneObject*> CollectFadeInPartners();

  // Plays the record's animation on the pane, or runs the completion at
  // once when there is nothing to play.
  void PlayTransition(const TRANSITION_DESCRIPTOR* record, AnimationCallback completion);
  void PlayTransitionNoCallback(const TRANSITION_DESCRIPTOR* record);
  void OnOpenComplete();
  void OnCloseComplete();

 protected:
  float exposure_ = -1.0f;
  float lifetime_ = 0.0f;
  PANEL_DESCRIPTOR* descriptor_ = nullptr;
  std::uint8_t enabled_ = 1;
  std::uint8_t ready_ = 1;
  std::uint8_t closing_ = 0;
  CustomData* customData_ = nullptr;
  std::uint8_t dragging_ = 0;
  math::vector2 dragOffset_{0.0f, 0.0f};
  math::rect bounds_;
  math::vector2 dragStart_{0.0f, 0.0f};
  std::uint8_t overlay_ = 0;
  std::vector<PaneObject*> blockers_;
};

// A new pane under the parent (the renderer's root for null).
PaneObject* CreatePane(TransformNode* parent);
