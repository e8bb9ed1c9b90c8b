// The tables a level file gives its chips: the card pattern of each orient
// (which neighbours turn with a chip, and how) and the permutations of the
// value lists by list size and orient. Every lookup is bounded by the
// table's own size, so a file whose tables disagree in size reads the
// missing entries as "nothing".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Card entries: 0 to 3 turn the chip at that cell with that orient.
constexpr std::int32_t kCardNothing = -1;
constexpr std::int32_t kCardPivot = -2;  // the turned chip's own cell

// A cell code holds at most 15 values, so no permutation entry past the
// 15th is ever read, whatever length a level file asks for.
constexpr std::int32_t kMaxChipValues = 15;

// One orient's card pattern, row by row, of its own size.
struct CardTable {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::int32_t> entries;

  // All kCardNothing.
  void Reset(std::int32_t columns, std::int32_t rows) {
    width = columns;
    height = rows;
    entries.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                   kCardNothing);
  }
  // kCardNothing outside the table.
  std::int32_t At(std::int32_t column, std::int32_t row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return kCardNothing;
    return entries[static_cast<std::size_t>(row) * width + column];
  }
  void Set(std::int32_t column, std::int32_t row, std::int32_t entry) {
    if (column < 0 || row < 0 || column >= width || row >= height) return;
    entries[static_cast<std::size_t>(row) * width + column] = entry;
  }
};

// The four orients' patterns of a level; an orient the file gives no card
// has an empty table.
using CardTables = std::array<CardTable, 4>;

// Entry i is the index of the value that moves to place i; empty means no
// permutation.
using Permutation = std::vector<std::int32_t>;
// The four orients' permutations of one list size.
using OrientPermutations = std::array<Permutation, 4>;
// Entry [count - 1] serves the chips of count values; a count past the end
// has no permutation.
using PolicyTable = std::vector<OrientPermutations>;
