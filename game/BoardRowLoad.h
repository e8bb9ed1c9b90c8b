// What the "Array" and "Activity" elements of a level share: their rows go
// to the board's cell codes, one board row each from the top, one character
// a cell; each kind says what a character does to its cell's code.
#pragma once

#include <cstdint>

#include "framework/ILoadable.h"
#include "game/RowLoader.h"

class LevelLoad;

class BoardRowLoad : public ILoadable, public RowLoader {
 public:
  // The row counter starts again at the board's top.
  void Load(IData* parent, IElementLoad* element) override;
  // At most the board's width of characters; rows below the board count
  // but change nothing.
  void OnRow(const char* row) override;

 protected:
  virtual void Apply(char c, std::int32_t& code) const = 0;

 private:
  LevelLoad* level_ = nullptr;
};
