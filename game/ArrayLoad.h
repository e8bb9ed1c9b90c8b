// The "Array" element of a level: its rows give the cell codes. '0' to '9'
// add the chip's value count, '.' a cell without a chip that shows a
// passive tile, any other character a cell without a chip. Codes combine by
// OR with what "Activity" gives, so the two may come in either order.
#pragma once

#include "game/BoardRowLoad.h"

class ArrayLoad : public BoardRowLoad {
 public:
  static ILoadable* Create();

 protected:
  void Apply(char c, std::int32_t& code) const override;
};
