/*
 * Reads one point with its optional sort number and id from a data element, then hands itself to
 * the parent loader as a child.
 */
#include "render/scene/VectorLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/StringUtil.h"

namespace {
LoaderRegistration s_registration("Vector", &VectorLoad::Create);
}

ILoadable* VectorLoad::Create() { return new VectorLoad(); }

void VectorLoad::Load(IData* parent, IElementLoad* element) {
  element->GetFloat("x", &point_.x);
  element->GetFloat("y", &point_.y);
  element->GetInt("sort", &sort_);
  const char* sortText = nullptr;
  element->GetString("sort", &sortText);
  // A sort_ of 0 alone could not tell a written 0 from a missing attribute.
  ownSort_ = sortText && AtoiSigned(sortText) == sort_;
  const char* id = nullptr;
  element->GetString("id", &id);
  id_ = id ? id : "";
  // A "name" attribute has no effect.
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}
