// The "Seed" element of a level: the shuffle's seed, its seeded and
// time-seeded turns, and the orients it may use ("orients": each of the
// characters '0' to '3' one orient, others skipped; all four when absent).
// A second Seed adds its orients to the first's.
#pragma once

#include "framework/ILoadable.h"

class SeedLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
};
