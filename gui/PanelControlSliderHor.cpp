/*
 * Lets the player drag a thumb along a track and turns its place into a value. Init creates the
 * thumb as a child and measures the track from its bounds; that track becomes the hit area which
 * Update tests the pointer against. A drag holds the captured control shared with the other
 * controls, moves the value at each update and commits it on release. The committed value stays
 * behind during the drag, so there is something to spring back to.
 */
#include "gui/PanelControlSliderHor.h"

#include <initializer_list>
#include <utility>

#include "framework/Mouse.h"
#include "framework/Rect.h"
#include "framework/SignalManager.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"

namespace {

void Emit(unsigned signal, PanelControlSliderHor* slider) {
  if (Signal* s = GetSignal(signal)) (*s)(static_cast<TransformNode*>(slider));
}

}  // namespace

PanelControlSliderHor::PanelControlSliderHor(CONTROL_DESCRIPTOR* descriptor)
    : PanelControl(descriptor) {}

PanelControlSliderHor::~PanelControlSliderHor() = default;

PanelControlSliderHor* PanelControlSliderHor::Create(TransformNode* parent,
                                                     CONTROL_DESCRIPTOR* descriptor) {
  auto* slider = new PanelControlSliderHor(descriptor);
  Attach(slider, parent);
  return slider;
}

bool PanelControlSliderHor::Init() {
  const CONTROL_DESCRIPTOR* d = descriptor_;
  thumb_ = Model::Create(this);
  thumb_->SetModelByName(d ? d->model : nullptr);
  const math::vector2 position = d ? d->position : math::vector2(0.0f, 0.0f);
  if (!d || d->absolute)
    thumb_->SetWorldPosition(position);
  else
    thumb_->SetPosition(position);
  SetName(d ? d->name : nullptr);
  thumb_->SetName("sldr");
  const PaneObject* pane = GetPane();
  const int band = pane ? pane->GetLayerIndex() : 0;
  ShiftLayerBand(band);
  thumb_->ShiftLayerBand(band);
  // The slider stands where the descriptor put the thumb.
  SetPosition(GetPosition() + thumb_->GetPosition());
  // The slider has just taken over this offset. The thumb must start at local 0, because
  // PlaceThumb sets its x to track length times value.
  thumb_->SetPosition(math::vector2(0.0f, 0.0f));
  thumb_->SetFadeable(IsFadeable());
  // Without a slider descriptor the offset is 0, which gives a track of no length, and Update then
  // ignores the mouse.
  const auto* slider = dynamic_cast<const SLIDER_DESCRIPTOR*>(d);
  ComputeTrack(slider ? slider->offset : 0);
  return true;
}

// The half widths cancel out, so the length equals the offset: a thumb from x 0 to 20 with offset
// 100 gives a track from 10 to 110.
void PanelControlSliderHor::ComputeTrack(int offset) {
  const math::rect& b = thumb_->GetLocalBounds();
  const float w = b.max.x - b.min.x;
  halfThumbWidth_ = w / 2.0f;
  trackMin_ = math::vector2(b.min.x + w / 2.0f, b.min.y - 2.0f);
  trackMax_ = math::vector2(b.max.x + static_cast<float>(offset) - w / 2.0f, b.max.y + 2.0f);
  trackLength_ = trackMax_.x - trackMin_.x;
  SetLocalBounds(trackMin_, trackMax_);
}

void PanelControlSliderHor::PlaceThumb(float value) {
  if (thumb_) thumb_->SetPosition(math::vector2(trackLength_ * value, 0.0f));
  value_ = value;
}

void PanelControlSliderHor::PreviewValue(float value) {
  PlaceThumb(value);
  Emit(SIGNAL_SLIDER_CHANGING, this);
}

// Signal 6 goes out while the old committed value still stands, signal 5 after it is replaced.
void PanelControlSliderHor::SetValue(float value) {
  PreviewValue(value);
  committed_ = value;
  Emit(SIGNAL_SLIDER_COMMITTED, this);
}

void PanelControlSliderHor::ShowValue(float value) {
  PlaceThumb(value);
  committed_ = value;
}

void PanelControlSliderHor::Update() {
  const bool owner = GetCapturedControl() == this;
  // A track of no length has no value to give: it would divide by zero
  // and hand the audio a volume that is not a number.
  if (!(trackLength_ > 0.0f)) {
    // A capture kept here would keep other sliders from starting a drag.
    if (owner) SetCapturedControl(nullptr);
    return;
  }
  Mouse* mouse = Mouse::Instance();
  const bool down = mouse->IsDown(0);
  const math::vector2 p = mouse->GetRawPosition();
  const math::rect& bounds = GetWorldBounds();
  math::rect r = bounds;

  if (owner) {
    // Only the height grows; the left edge must stay, since the value is measured from it.
    r.Set(bounds.min.x, bounds.min.y - kDragBand, bounds.max.x, bounds.max.y + kDragBand);
    const math::rect right(bounds.max.x, bounds.min.y - kDragBand, bounds.max.x + kSnapZone,
                           bounds.max.y + kDragBand);
    const math::rect left(bounds.min.x - kSnapZone, bounds.min.y - kDragBand, bounds.min.x,
                          bounds.max.y + kDragBand);
    for (const auto& [zone, end] : {std::pair<math::rect, float>{right, 1.0f}, {left, 0.0f}}) {
      if (!zone.Contains(p)) continue;
      if (down) {
        PreviewValue(end);
      } else {
        SetCapturedControl(nullptr);
        SetValue(end);
      }
      return;
    }
  }

  const bool inside = r.Contains(p);
  PanelControl* captured = GetCapturedControl();
  // A control captured elsewhere blocks the drag.
  if (inside && down && (!captured || captured == this)) {
    SetCapturedControl(this);
    // With the left end at 10 and length 100, a pointer at 60 gives 0.5.
    PreviewValue((p.x - r.min.x) / trackLength_);
  } else if (inside && !down && owner) {
    SetValue(value_);
    SetCapturedControl(nullptr);
  } else if (!inside && down && owner) {
    // The thumb springs back to what was committed last.
    SetValue(committed_);
  } else if (owner && !down) {
    // Released beyond the band and both zones: no signal is emitted.
    SetCapturedControl(nullptr);
  }
}
