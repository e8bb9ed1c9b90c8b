/*
 * Takes one orient's permutation from the enclosing LevelLoad in Load, which must run before the
 * AddAct calls that fill it.
 */
#include "game/PolicyLoad.h"

#include <algorithm>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"

namespace {
LoaderRegistration s_registration("Policy", &PolicyLoad::Create);
}

ILoadable* PolicyLoad::Create() { return new PolicyLoad(); }

void PolicyLoad::Load(IData* parent, IElementLoad* element) {
  std::int32_t orient = 0;
  element->GetInt("val", &orient);
  element->GetInt("num", &count_);
  filled_ = 0;
  if (auto* level = dynamic_cast<LevelLoad*>(parent))
    permutation_ = level->StartPolicy(orient, count_);
}

void PolicyLoad::AddAct(std::int32_t index) {
  // With num 3 and three slots, calls with 2, 0, 1 give {2, 0, 1}; a fourth is dropped.
  if (!permutation_ || filled_ >= count_ ||
      static_cast<std::size_t>(filled_) >= permutation_->size())
    return;
  (*permutation_)[filled_++] = std::max(index, 0);
}
