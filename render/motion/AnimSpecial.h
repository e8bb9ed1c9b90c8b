// The "special" track: for kind 1, the value of its float curve goes to the
// node's Special hook; files give it no keys, so it has none unless code
// adds them.
#pragma once

#include <cstdint>
#include <memory>

#include "render/motion/AnimCurve.h"
#include "render/motion/Animation.h"

class IElementLoad;

class AnimSpecial : public Animation {
 public:
  // Reads "animtype", the kind.
  static Animation* Create(IElementLoad* spline);
  explicit AnimSpecial(std::uint32_t kind = 0);
  ~AnimSpecial() override;
  // Reads nothing.
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
  void Apply(float t, TransformNode* target) override;

  // The curve is made with its first key.
  void AddKey(float t, float value);
  std::uint32_t GetKind() const { return kind_; }
  const math::animCurve<float>* GetCurve() const { return curve_.get(); }

 private:
  std::unique_ptr<math::animCurve<float>> curve_;
  std::uint32_t kind_;
};
