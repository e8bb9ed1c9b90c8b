/*
 * Forwards each Vector child to the enclosing model loader and stores no points itself, so they
 * join the model's single list in arrival order.
 */
#include "render/scene/PositionsLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "render/scene/ModelLoad.h"
#include "render/scene/VectorLoad.h"

namespace {
LoaderRegistration s_registration("Positions", &PositionsLoad::Create);
}

ILoadable* PositionsLoad::Create() { return new PositionsLoad(); }

void PositionsLoad::Load(IData* parent, IElementLoad* element) {
  model_ = dynamic_cast<ModelLoad*>(parent);
  element->GetInt("sort", &sort_);
}

void PositionsLoad::AddChild(IData* child) {
  const auto* vector = dynamic_cast<const VectorLoad*>(child);
  if (!vector || !model_) return;
  // With 5 shared here, a vector carrying its own 0 still gets 0.
  model_->AddPoint(vector->GetPoint(), vector->HasOwnSort() ? vector->GetSort() : sort_,
                   vector->GetId());
}
