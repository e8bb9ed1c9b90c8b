// The "Activity" element of a level: its rows say which chips the player
// may move, one board row each from the top: '.' a fixed chip, any other
// character an active one.
#pragma once

#include "framework/ILoadable.h"
#include "game/RowLoader.h"

class LevelLoad;

class ActivityLoad : public ILoadable, public RowLoader {
 public:
  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  // At most the board's width of characters; rows below the board count
  // but change nothing.
  void OnRow(const char* row) override;

 private:
  LevelLoad* level_ = nullptr;
};
