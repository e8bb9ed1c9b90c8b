// A node that draws sprites. Sprites and model definitions come with the
// model code.
#pragma once

#include "render/TransformNode.h"

class Model : public TransformNode {
 public:
  using TransformNode::TransformNode;
  ~Model() override;
};
