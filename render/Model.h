// A node that draws sprites. Sprites and model definitions come with the
// model code.
#pragma once

#include <cstdint>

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

 private:
  int modelId_ = -1;
  std::uint8_t fadeable_ = 1;
};
