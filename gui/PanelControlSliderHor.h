// A horizontal slider with a value from 0 to 1: the player drags its thumb,
// a child model named "sldr", along a track. While the thumb moves the
// slider emits signal 6, and when the mouse button is released signal 5;
// the audio reads the value of sliders named "mus..." and "snd...".
#pragma once

#include "audio/ISliderValue.h"
#include "framework/Vector2.h"
#include "gui/PanelControl.h"

class PanelControlSliderHor : public PanelControl, public ISliderValue {
 public:
  // The band above and below the track a drag may wander in, and the
  // zones beyond its ends that snap to 0 and 1.
  static constexpr float kDragBand = 50.0f;
  static constexpr float kSnapZone = 100.0f;

  explicit PanelControlSliderHor(CONTROL_DESCRIPTOR* descriptor);
  ~PanelControlSliderHor() override;

  // Kind 5.
  static PanelControlSliderHor* Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor);

  // The thumb from the descriptor's model, standing where the descriptor
  // puts it, and the track from its bounds and the descriptor's offset. The
  // slider takes no scale, rotation, caption or hiding, and does not extend
  // the pane's bounds.
  bool Init() override;
  // The drag; it leaves the child controls alone.
  void Update() override;

  // Moves the thumb and emits signal 6; not clamped.
  void PreviewValue(float value);
  // The same, then the value is committed and signal 5 emitted.
  void SetValue(float value);
  // Moves the thumb and takes the value as committed, with no signal: a
  // panel that opens on a value held elsewhere (a volume) shows it without
  // setting it again, and a drag that springs back goes to it.
  void ShowValue(float value);
  float GetValue() const override { return value_; }
  float GetCommittedValue() const { return committed_; }

  // The track: the thumb's centre runs from its left end (value 0) over
  // offset pixels to the right (value 1); it is the slider's hit area.
  void ComputeTrack(int offset);
  float GetTrackLength() const { return trackLength_; }
  Model* GetThumb() const { return thumb_; }

 private:
  Model* thumb_ = nullptr;  // a child node
  math::vector2 trackMin_{0.0f, 0.0f};
  math::vector2 trackMax_{0.0f, 0.0f};
  float trackLength_ = 0.0f;
  float value_ = 0.0f;
  float committed_ = 0.0f;
  float halfThumbWidth_ = 0.0f;

  void PlaceThumb(float value);
};
