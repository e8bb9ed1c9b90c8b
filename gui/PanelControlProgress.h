// A progress bar: a value from 0 to 1 shown by alpha-testing the model's
// sprites against a reference that grows with the value. Every value set is
// told through signal 8; the renderer's progressive loading drives the bar
// of the loading panel.
#pragma once

#include "gui/PanelControl.h"

// Told each value a progress bar takes.
class IProgressListener {
 public:
  virtual ~IProgressListener() = default;
  virtual void OnProgress(float value) = 0;
};

class PanelControlProgress : public PanelControl {
 public:
  PanelControlProgress();
  explicit PanelControlProgress(const char* name);
  explicit PanelControlProgress(CONTROL_DESCRIPTOR* descriptor);
  // Deletes the listener; the renderer's loading moves the bar no more.
  ~PanelControlProgress() override;

  // Kind 4.
  static PanelControlProgress* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // A new bar shows its value, 0.
  bool Init() override;
  // Clamps to 0..1 and sets the blend word ((int)(v x 253)) << 24 | 5, the
  // alpha test, which reaches the sprites that test alpha already; then
  // signal 8 with the control and the listener.
  void SetValue(float value);
  float GetValue() const { return value_; }
  // The bar owns the listener; the one it had is deleted.
  void SetListener(IProgressListener* listener);

 private:
  float value_ = 0.0f;
  IProgressListener* listener_ = nullptr;
};
