// The "Activity" element of a level: its rows say which chips the player
// may move: '.' a fixed chip, any other character an active one.
#pragma once

#include "game/BoardRowLoad.h"

class ActivityLoad : public BoardRowLoad {
 public:
  static ILoadable* Create();

 protected:
  void Apply(char c, std::int32_t& code) const override;
};
