// Told the progress of a mover's move or timed animation at every step; the
// mover owns it.
#pragma once

class TransformNode;

class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  virtual void OnProgress(TransformNode* node, float progress) = 0;
};
