/*
 * Builds its own cyclic permutations, one set for each chip size, in place of the table it is
 * handed.
 */
#include "game/kesLevelFlipflop.h"

#include <algorithm>

kesLevelFlipflop::kesLevelFlipflop(PaneObject* pane) : kesLevelPuzzle(pane) {}

void kesLevelFlipflop::SetPolicies(const PolicyTable&) {
  const std::int32_t sizes = std::min(GetNum(), kMaxChipValues);
  policies_.assign(static_cast<std::size_t>(std::max(sizes, kPolicySizes)), OrientPermutations{});
  for (std::int32_t k = 1; k <= sizes; ++k) {
    OrientPermutations& p = policies_[k - 1];
    for (Permutation& each : p) each.resize(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      // For k = 3, p[0] is 1, 2, 0 and p[2] is 2, 0, 1, so each undoes the other; p[1] and p[3]
      // keep the order.
      p[0][i] = i + 1 < k ? i + 1 : 0;
      p[2][i] = i == 0 ? k - 1 : i - 1;
      p[1][i] = i;
      p[3][i] = i;
    }
  }
}

std::int32_t kesLevelFlipflop::MapDragAxis(std::int32_t axis) { return axis == 2 ? 0 : axis; }
