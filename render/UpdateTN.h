// Moves one node toward a target. Speeds, deceleration, arrival and the
// animations a move drives come with the motion code; the node needs its
// mover to exist, to follow it when it is re-parented and to place it along
// its path.
#pragma once

#include "framework/Matrix3.h"
#include "framework/Vector2.h"

class TransformNode;

class UpdateTN {
 public:
  explicit UpdateTN(TransformNode* node);
  // Detaches from the node, which owns the mover.
  virtual ~UpdateTN();
  UpdateTN(const UpdateTN&) = delete;
  UpdateTN& operator=(const UpdateTN&) = delete;

  virtual bool Update(float dt);

  TransformNode* GetNode() const { return node_; }
  const math::vector2& GetPosition() const { return position_; }
  const math::vector2& GetTarget() const { return target_; }
  void ModulatePosition(const math::vector2& v);
  // Carries the mover's points into another space (the node was re-parented
  // keeping its world position).
  void TransformBy(const math::matrix3& m);

 private:
  TransformNode* node_;
  math::vector2 position_;
  math::vector2 target_;
  math::vector2 direction_{1.0f, 0.0f};
  math::vector2 start_;
};
