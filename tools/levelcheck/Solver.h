// The fewest moves that bring a shuffled board to every chip showing 0:
// breadth first over the player's moves (any active chip, by any orient the
// level's kind lets a drag make), each chip's list kept as an element of the
// group its permutations make, and the board as one number.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/levelcheck/LevelBoard.h"

namespace levelcheck {

struct Move {
  int chip;
  int orient;
};

struct Solution {
  bool solved = false;
  bool exhausted = false;  // every reachable board was seen: no solution exists
  bool tooLarge = false;   // the boards do not fit in one number, or the limit was hit
  int moves = -1;
  std::uint64_t boardsSeen = 0;
  std::vector<Move> path;  // when asked for
};

// The orients the player can turn chips by: all four, or only the
// horizontal ones in the flip-flop kind, which ignores vertical drags.
std::vector<int> PlayerOrients(const Level& level);

// withPath: also the moves themselves (slower, and only for boards that
// fit the parent table).
Solution Solve(const Level& level, std::uint64_t boardLimit, bool withPath);

}  // namespace levelcheck
