// The "Level" element, the root of a level file: the level's kind, flags,
// board size, value-list length and cell size, and everything its children
// give (the board, the cards, the permutations, the seed, the position).
// When the element ends it makes the level of the file's kind, hands it to
// the document's level holder and builds the board.
//
// A board outside 1 x 1 to 32 x 32, a card outside 0 to 16 on a side, or a
// position that is not finite or puts the board off the screen refuses the
// level with one log line; nothing is built then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ILoadable.h"
#include "framework/Vector2.h"
#include "game/LevelTables.h"

class kesLevelHolder;

class LevelLoad : public ILoadable {
 public:
  static constexpr std::int32_t kMaxBoardSide = 32;
  static constexpr std::int32_t kMaxCardSide = 16;

  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;

  // The cell code of the board cell; null outside the board.
  std::int32_t* CellCode(std::int32_t column, std::int32_t row);
  std::int32_t GetWidth() const { return x_; }
  std::int32_t& RowCounter() { return rowCounter_; }
  // A new table of orient (0 to 3) of columns x rows, all nothing, which
  // sets the card size of all four; null for another orient.
  CardTable* StartCard(std::int32_t orient, std::int32_t columns, std::int32_t rows);
  // The permutation of orient for chips of count values, all 0, of the
  // level's "num" entries; null where the table has no place for it.
  Permutation* StartPolicy(std::int32_t orient, std::int32_t count);
  void AddSeed(std::int32_t seed, std::int32_t seedTurns, std::int32_t timeTurns,
               const std::vector<std::int32_t>& orients);
  void SetPosition(const math::vector2& position) { position_ = position; }
  // Nothing is built when the element ends; the line is logged once.
  void Refuse(const char* why, std::int32_t a, std::int32_t b);
  kesLevelHolder* GetHolder() const { return holder_; }

 private:
  std::string type_;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  std::int32_t num_ = 0;
  std::int32_t rowCounter_ = 0;
  std::vector<std::int32_t> codes_;
  kesLevelHolder* holder_ = nullptr;
  CardTables cards_;
  std::int32_t cardWidth_ = 0;
  std::int32_t cardHeight_ = 0;
  PolicyTable policies_;
  math::vector2 position_{512.0f, 384.0f};
  bool seeded_ = false;
  std::int32_t seed_ = 0;
  std::int32_t seedTurns_ = 0;
  std::int32_t timeTurns_ = 0;
  std::vector<std::int32_t> orients_;
  std::uint8_t help_ = 1;
  std::uint8_t digits_ = 0;
  std::int32_t size_ = 0;
  bool refused_ = false;
};
