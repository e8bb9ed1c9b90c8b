/*
 * Routes a Point element by its parent: a Spline's track reads the element itself, a Vertex2 gets
 * a time and a position, and under another parent the element is ignored.
 */
#include "render/motion/PointLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/motion/Animation.h"
#include "render/motion/SplineLoad.h"
#include "render/motion/Vertex2Load.h"

namespace {
LoaderRegistration s_registration("Point", &PointLoad::Create);
}  // namespace

ILoadable* PointLoad::Create() { return new PointLoad(); }

void PointLoad::Load(IData* parent, IElementLoad* element) {
  if (auto* spline = dynamic_cast<SplineLoad*>(parent)) {
    // A spline whose type was not recognised has no track, so its points are skipped.
    if (Animation* track = spline->GetTrack()) track->Load(spline, element);
    return;
  }
  if (auto* vertex = dynamic_cast<Vertex2Load*>(parent)) {
    float t = 0.0f, x = 0.0f, y = 0.0f;
    element->GetFloat("t", &t);
    element->GetFloat("x", &x);
    element->GetFloat("y", &y);
    vertex->AddKey(t, math::vector2(x, y));
  }
}
