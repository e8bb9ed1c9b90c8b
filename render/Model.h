// A node that draws sprites. Sprites and model definitions come with the
// model code.
#pragma once

#include <cstdint>

#include "framework/Rect.h"
#include "render/TransformNode.h"

class Model : public TransformNode {
 public:
  using TransformNode::TransformNode;
  ~Model() override;

  // Sprites of a fadeable model are drawn with the screen brightness.
  void SetFadeable(bool fadeable) { fadeable_ = fadeable ? 1 : 0; }
  bool IsFadeable() const { return fadeable_ != 0; }

  // The definition of that name in the renderer's model table; an unknown
  // name clears the model. False for null.
  bool SetModelByName(const char* name);
  int GetModelId() const { return modelId_; }

  // The box the model's sprites and texts are placed in, in its own space.
  const math::rect& GetLocalBounds() const { return localBounds_; }
  void SetLocalBounds(const math::vector2& min, const math::vector2& max);
  // The colour multiplied by the model's colour: alpha in floating point,
  // each colour channel as (c x m) >> 8.
  std::uint32_t ModulateColor(std::uint32_t argb) const;

 private:
  math::rect localBounds_{0.0f, 0.0f, 0.0f, 0.0f};
  int modelId_ = -1;
  std::uint8_t fadeable_ = 1;
};
