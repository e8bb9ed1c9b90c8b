// What the volume handlers need of a control beyond its node: the value of a
// horizontal slider. Signals 5 and 6 carry the slider as its TransformNode;
// the handlers take the value from controls that also derive from this
// interface, and keep their volume for any other control.
#pragma once

class ISliderValue {
 public:
  virtual float GetValue() const = 0;

 protected:
  ~ISliderValue() = default;
};
