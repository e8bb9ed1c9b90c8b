// One track of an animation. The track kinds, their curves and loading come
// with the animation code; nodes read the duration when they play an
// animation for its own length.
#pragma once

class Animation {
 public:
  Animation();
  virtual ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  void SetDuration(float seconds) { duration_ = seconds; }
  float GetDuration() const { return duration_; }

 private:
  float duration_ = 1.0f;
};
