// The flip-flop kind ("FLIPFLOP"): a puzzle whose permutations are its own
// (a drag right moves a chip's list one place to the front, a drag left one
// place to the back) and whose chips turn only sideways.
#pragma once

#include "game/kesLevelPuzzle.h"

class kesLevelFlipflop : public kesLevelPuzzle {
 public:
  explicit kesLevelFlipflop(PaneObject* pane);

  // The given table is dropped; the level builds one for every size from 1
  // to its num (at least the ten sizes of a level file's own table).
  void SetPolicies(const PolicyTable& table) override;
  // A vertical drag never starts.
  std::int32_t MapDragAxis(std::int32_t axis) override;
};
