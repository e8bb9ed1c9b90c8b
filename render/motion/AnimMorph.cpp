/*
 * Moves a node's morph points, each along its own curve, between one BeginMorph and one EndMorph
 * call. End is not overridden, so the curves are neither sorted nor scaled: keys have to arrive in
 * time order with times from 0 to 1.
 */
#include "render/motion/AnimMorph.h"

#include "render/motion/AnimationKeys.h"
#include "render/scene/TransformNode.h"

Animation* AnimMorph::Create(IElementLoad* spline) {
  return new AnimMorph(animkeys::Int(spline, "num"));
}

AnimMorph::AnimMorph(std::int32_t vertexCount) : vertexCount_(vertexCount < 0 ? 0 : vertexCount) {}

void AnimMorph::Load(IData*, IElementLoad*) {}

void AnimMorph::AddVertexKey(float t, int vertex, const math::vector2& value) {
  if (vertex < 0 || vertex >= vertexCount_) return;
  // The first key for a vertex creates its curve.
  curves_[vertex].AddKey(t, value);
}

const math::animCurve<math::vector2>* AnimMorph::GetVertexCurve(int vertex) const {
  auto it = curves_.find(vertex);
  return it == curves_.end() ? nullptr : &it->second;
}

void AnimMorph::Apply(float t, TransformNode* target) {
  target->BeginMorph(vertexCount_);
  for (const auto& [vertex, curve] : curves_)
    if (!curve.IsEmpty()) target->SetMorphPoint(vertex, curve.GetLinear(t));
  target->EndMorph();
}
