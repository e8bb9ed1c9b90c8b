// The fewest moves that bring a shuffled board to every chip showing 0, and
// the moves themselves: breadth first over the player's moves (any active
// chip, by any orient the level's kind lets a drag make), each chip's list
// kept as an element of what its permutations reach, and the board as one
// number. When every move can be undone (the permutations are one to one)
// the search runs from both ends, the shuffled board and the solved boards,
// and meets in the middle; otherwise it runs from the shuffled board alone.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/levelcheck/LevelBoard.h"

namespace levelcheck {

struct Move {
  int chip;  // index in the level's chips
  int orient;
};

struct Solution {
  bool solved = false;
  bool exhausted = false;  // every reachable board was seen: no solution exists
  bool tooLarge = false;   // the boards do not fit in one number, or the limit was hit
  int moves = -1;
  std::uint64_t boardsSeen = 0;
  std::vector<Move> path;  // the moves in order, when solved
};

// The orients the player can turn chips by: all four, or only the
// horizontal ones in the flip-flop kind, which ignores vertical drags.
std::vector<int> PlayerOrients(const Level& level);

// boardLimit: the search gives up (tooLarge) after seeing more boards.
Solution Solve(const Level& level, std::uint64_t boardLimit);

}  // namespace levelcheck
