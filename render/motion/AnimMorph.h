// The "morph" track: one curve per morph vertex, each used in the order the
// file gives its keys; applying it moves every vertex that has keys.
#pragma once

#include <cstdint>
#include <map>

#include "framework/Vector2.h"
#include "render/motion/AnimCurve.h"
#include "render/motion/Animation.h"

class IElementLoad;

class AnimMorph : public Animation {
 public:
  // Reads "num", the vertex count (a negative one counts as 0).
  static Animation* Create(IElementLoad* spline);
  explicit AnimMorph(std::int32_t vertexCount = 0);
  // Keys come through the spline's Vertex2 elements, not its Points.
  void Load(IData* parent, IElementLoad* element) override;
  void Apply(float t, TransformNode* target) override;

  // Appends to that vertex's curve; vertices outside 0 to count - 1 get
  // nothing.
  void AddVertexKey(float t, int vertex, const math::vector2& value);
  std::int32_t GetVertexCount() const { return vertexCount_; }
  // Null for a vertex without keys.
  const math::animCurve<math::vector2>* GetVertexCurve(int vertex) const;

 private:
  std::int32_t vertexCount_;
  // Only vertices with keys have a curve, so a large count in a file costs
  // nothing until keys name its vertices.
  std::map<std::int32_t, math::animCurve<math::vector2>> curves_;
};
