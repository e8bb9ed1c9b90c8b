// The "Card" element of a level: the card pattern of orient "val", "x"
// columns by "y" rows, filled by its rows: '0' to '3' turn the chip there
// with that orient, 'X' marks the turned chip's own cell, anything else
// nothing. The last Card's size is the card size of all four orients.
#pragma once

#include <cstdint>

#include "framework/ILoadable.h"
#include "game/RowLoader.h"

struct CardTable;

class CardLoad : public ILoadable, public RowLoader {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // At most "x" characters; rows below the card count but change nothing.
  void OnRow(const char* row) override;

 private:
  CardTable* table_ = nullptr;  // the level loader's
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  std::int32_t rowCounter_ = 0;
};
