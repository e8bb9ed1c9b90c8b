#include "gui/PanelControlProgress.h"

#include "framework/SignalManager.h"

PanelControlProgress::~PanelControlProgress() = default;

void PanelControlProgress::SetValue(float value) {
  if (value < 0.0f) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  value_ = value;
  if (Signal* s = GetSignal(SIGNAL_PROGRESS_SET)) (*s)(static_cast<TransformNode*>(this));
}
