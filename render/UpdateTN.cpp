/*
 * Ties a mover to its node and carries its points between spaces.
 */
#include "render/UpdateTN.h"

#include "render/TransformNode.h"

UpdateTN::UpdateTN(TransformNode* node) : node_(node) {}

UpdateTN::~UpdateTN() {
  // A node that has since been given another mover keeps that one.
  if (node_ && node_->GetUpdater() == this) node_->SetUpdater(nullptr);
}

bool UpdateTN::Update(float) { return true; }

void UpdateTN::ModulatePosition(const math::vector2&) {}

void UpdateTN::TransformBy(const math::matrix3& m) {
  position_ = position_ * m;
  target_ = target_ * m;
  start_ = start_ * m;
  // A direction is not a point, so it is rotated instead of multiplied like the positions.
  direction_ = m.RotateVector(direction_.x, direction_.y);
}
