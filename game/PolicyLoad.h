// The "Policy" element of a level: the permutation of orient "val" for the
// chips of "num" values, filled by its "Act" children in order. An orient
// outside 0 to 3, or a num outside 1 to 10 or above the level's "num", has
// no place in the table and is ignored.
#pragma once

#include <cstdint>

#include "framework/ILoadable.h"
#include "game/LevelTables.h"

class PolicyLoad : public ILoadable {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // The next entry while fewer than num are filled; a negative index is
  // taken as 0.
  void AddAct(std::int32_t index);

 private:
  Permutation* permutation_ = nullptr;  // the level loader's
  std::int32_t filled_ = 0;
  std::int32_t count_ = 0;
};
