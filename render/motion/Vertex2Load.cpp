/*
 * Hands the keys of one vertex to the morph track of the enclosing spline, which Load looks up
 * through the parent element before any key arrives.
 */
#include "render/motion/Vertex2Load.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/motion/AnimMorph.h"
#include "render/motion/SplineLoad.h"

namespace {
LoaderRegistration s_registration("Vertex2", &Vertex2Load::Create);
}  // namespace

ILoadable* Vertex2Load::Create() { return new Vertex2Load(); }

void Vertex2Load::Load(IData* parent, IElementLoad* element) {
  auto* spline = dynamic_cast<SplineLoad*>(parent);
  // A parent that is no spline, or a spline with another kind of track, gives null, and AddKey
  // then drops its keys.
  morph_ = spline ? dynamic_cast<AnimMorph*>(spline->GetTrack()) : nullptr;
  element->GetInt("id", &vertex_);
}

void Vertex2Load::AddKey(float t, const math::vector2& value) {
  // The morph track refuses vertices outside its count.
  if (morph_) morph_->AddVertexKey(t, vertex_, value);
}
