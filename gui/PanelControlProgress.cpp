#include "gui/PanelControlProgress.h"

#include <cstdint>

#include "framework/CallTrace.h"
#include "framework/SignalManager.h"
#include "render/device/Gfx.h"

namespace {
// The blend mode of the alpha test.
constexpr std::uint32_t kAlphaTestBlend = 5;
// The reference reaches 253 at a full bar, not 255.
constexpr float kFullReference = 253.0f;
}  // namespace

PanelControlProgress::PanelControlProgress() = default;

PanelControlProgress::PanelControlProgress(const char* name) : PanelControl(name) {}

PanelControlProgress::PanelControlProgress(CONTROL_DESCRIPTOR* descriptor)
    : PanelControl(descriptor) {}

PanelControlProgress::~PanelControlProgress() {
  // The renderer's loading holds the bar it was handed until the loading ends.
  if (Gfx* gfx = Gfx::Current()) gfx->ForgetLoadProgress(this);
  delete listener_;
}

PanelControlProgress* PanelControlProgress::Create(TransformNode* parent,
                                                   CONTROL_DESCRIPTOR* descriptor) {
  auto* bar = new PanelControlProgress(descriptor);
  Attach(bar, parent);
  return bar;
}

bool PanelControlProgress::Init() {
  const bool result = PanelControl::Init();
  SetValue(value_);
  return result;
}

void PanelControlProgress::SetValue(float value) {
  CallTrace trace("GuiProgress::SetValue");
  // Written so that a NaN ends at 0 as well.
  if (!(value >= 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  value_ = value;
  const auto reference = static_cast<std::uint32_t>(static_cast<int>(value * kFullReference));
  SetBlend(reference << 24 | kAlphaTestBlend);
  if (Signal* s = GetSignal(SIGNAL_PROGRESS_SET)) (*s)(static_cast<TransformNode*>(this));
  if (listener_) listener_->OnProgress(value);
}

void PanelControlProgress::SetListener(IProgressListener* listener) {
  if (listener == listener_) return;
  delete listener_;
  listener_ = listener;
}
