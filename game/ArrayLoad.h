// The "Array" element of a level: its rows give the cell codes, one board
// row each from the top. '0' to '9' add the chip's value count, '.' a cell
// without a chip that shows a passive tile, any other character a cell
// without a chip. Codes combine by OR with what "Activity" gives.
#pragma once

#include "framework/ILoadable.h"
#include "game/RowLoader.h"

class LevelLoad;

class ArrayLoad : public ILoadable, public RowLoader {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // At most the board's width of characters; rows below the board count
  // but change nothing.
  void OnRow(const char* row) override;

 private:
  LevelLoad* level_ = nullptr;
};
