/*
 * Reads four edges and a layer, then joins the parent, which fetches them later through the
 * getters.
 */
#include "render/scene/RectLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"

namespace {
LoaderRegistration s_registration("Rect", &RectLoad::Create);
}

ILoadable* RectLoad::Create() { return new RectLoad(); }

void RectLoad::Load(IData* parent, IElementLoad* element) {
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  element->GetFloat("xmin", &xmin);
  element->GetFloat("xmax", &xmax);
  element->GetFloat("ymin", &ymin);
  element->GetFloat("ymax", &ymax);
  element->GetInt("sort", &sort_);
  // Set takes the minimum corner first, unlike the reading order above.
  rect_.Set(xmin, ymin, xmax, ymax);
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}
