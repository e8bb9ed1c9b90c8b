// A level file read the way the game reads it, and its board built and
// shuffled the way the game builds it: the chips with their value counts,
// permutations and card effects, then the seeded shuffle (the bags of chips
// and orients, three draws of the random generator a turn).
//
// Chip values are kept as arrangements: a chip with n values holds a list
// of 0 .. n-1 in some order, and the value it shows is the list's first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace levelcheck {

enum class Kind { kMatchThree, kPuzzle, kFlipflop };

// One turn of one chip: what the chip's list becomes, and the chips its
// card turns with it (each by the orient given).
struct Effect {
  int chip;
  int orient;
};

struct Chip {
  int x = 0, y = 0;
  int count = 0;  // values; 0 for the fixed chip that shows 100
  bool active = false;
  std::vector<int> values;
  std::array<std::vector<int>, 4> perms;         // empty: no permutation for that orient
  std::array<std::vector<Effect>, 4> effects;  // the card's chips for each orient
};

struct Level {
  std::string file;
  Kind kind = Kind::kMatchThree;
  std::string type;
  int width = 0, height = 0, num = 0, size = 0;
  float centreX = 512, centreY = 384;
  bool hasSeed = false;
  std::int32_t seed = 1234, seedTurns = 1, timeTurns = 0;
  std::vector<int> orients;
  std::vector<int> cells;  // cell codes, rows from the top
  int cardWidth = 0, cardHeight = 0;
  std::array<std::vector<int>, 4> cards;         // rows from the top, then columns
  std::array<std::array<std::vector<int>, 4>, 10> policies;  // [count - 1][orient]
  std::vector<std::string> texts;
  // What the file's comments state: "moves: N" and "fall: K" (-1 when absent).
  int statedMoves = -1, statedFall = -1;
  std::vector<std::string> problems;  // what the reader refused or found odd

  std::vector<Chip> chips;  // by Build, rows from the top
};

// Reads the file; false when it cannot be read or is not a level (the
// reason is in problems).
bool ReadLevel(const std::string& path, Level& level);

// Makes the chips as the game does (values 0 .. n-1 for the puzzle kinds,
// the flip-flop kind's own permutations), with every card effect cut at the
// board's edge and at empty cells.
void Build(Level& level);

// A whole turn with the card's effects.
void Turn(Level& level, int chip, int orient);

// The seeded shuffle of the puzzle kinds; turns made after reseeding with
// the time are left out (they differ from play to play). Returns the turns
// made, or -1 when there is nothing to draw from.
int Shuffle(Level& level);

// The cell size, in pixels, of a size index (0 to 3).
int CellSize(int sizeIndex);

// Whether the whole board lies on the 1024 x 768 screen as the level places
// it; box becomes its corners, "x0,y0 - x1,y1". A centre that is not finite
// fits no screen.
bool FitsScreen(const Level& level, std::string& box);

}  // namespace levelcheck
