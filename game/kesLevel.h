// One level while it is played: the board of cell codes from the level
// file, the chips made from them under the gameplay pane, the card patterns
// and permutations, the player's press and drag, the chips settling after a
// release and the win countdown. The base kind plays match-three: after a
// turn, lines of three or more equal values flash, vanish, the chips above
// fall and new ones come in from above, until no line is left; it is never
// won. The virtual operations are where the other kinds differ.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/Random.h"
#include "framework/Vector2.h"
#include "game/LevelTables.h"
#include "gui/CustomData.h"

class PaneObject;
class kesChip;

class kesLevel : public CustomData {
 public:
  // Cell code bits; the low four are the chip's value count.
  enum CellBits : std::int32_t {
    CELL_COUNT = 0x0F,
    CELL_NO_CHIP = 0x10,
    CELL_ACTIVE = 0x20,
    CELL_PASSIVE_TILE = 0x40,
  };
  // Match states.
  enum MatchState : std::int32_t {
    MATCH_INPUT = 0,
    MATCH_FIND_RUNS = 1,
    MATCH_FLASH = 2,
    MATCH_REMOVE = 3,
    MATCH_FALL = 4,
  };
  // The one value of the chip a cell of count 0 gets; no kind's win test
  // passes while it shows.
  static constexpr std::int32_t kSpecialValue = 100;
  // The sizes a level file's own permutation table has.
  static constexpr std::int32_t kPolicySizes = 10;
  static constexpr float kWinCountdownOff = 10000.0f;
  static constexpr float kFlashTime = 0.45f;
  static constexpr std::uint32_t kFlashColour = 0xFF999999u;
  // A drag moves the chip by this share of the pointer's movement.
  static constexpr float kDragShare = 0.7f;
  // The pointer must lead by more than this on one axis to choose it.
  static constexpr int kAxisLead = 2;
  // A match-three chip's first value is drawn again while it equals a
  // neighbour's; a list of one value, or two both taken, can never pass,
  // so after this many draws the last one stands.
  static constexpr int kMaxRedraws = 32;

  // Seeded with the time; becomes the application's current level.
  explicit kesLevel(PaneObject* pane);
  // Stops being the current level. The chips and tiles are the pane's
  // children and go with it.
  ~kesLevel() override;

  virtual void SetCards(const CardTables& cards, std::int32_t width, std::int32_t height);
  virtual void SetPolicies(const PolicyTable& table);
  // Nothing in the base kind, which has no shuffle.
  virtual void SetSeed(std::int32_t /*seed*/, std::int32_t /*seedTurns*/,
                       std::int32_t /*timeTurns*/, const std::vector<std::int32_t>& /*orients*/) {}
  // Places the chips and tiles; true.
  virtual bool Build(bool help, bool digits);
  // One frame; false while paused, counting down or won.
  virtual bool Update(float dt);
  // The values of a new chip for the cell: count of them, in a buffer the
  // next call overwrites.
  virtual const std::int32_t* MakeDigits(std::int32_t x, std::int32_t y, std::int32_t* count);
  virtual std::int32_t MatchStateAfterSettle();
  virtual void CheckWin();
  virtual std::int32_t MapDragAxis(std::int32_t axis);

  // The screen the levels are laid out on.
  static constexpr float kScreenWidth = 1024.0f;
  static constexpr float kScreenHeight = 768.0f;
  // Whether a board of width x height cells of the size index, centred
  // there, shows on the screen at all: the centre is finite and the board's
  // box meets the screen. A new level's cells are those SetSizeIndex gives
  // the index (78 pixels for an index it does not take). Build's top-left
  // corner of such a board is well inside the int range.
  static bool ShowsOnScreen(const math::vector2& centre, std::int32_t width, std::int32_t height,
                            std::int32_t sizeIndex);

  // 0 to 3: cells of 78, 70, 62 or 54 pixels; any other index changes
  // nothing.
  void SetSizeIndex(std::int32_t index);
  std::int32_t GetSizeIndex() const { return sizeIndex_; }
  // The board's centre until Build, its top-left corner after.
  void SetOrigin(const math::vector2& origin) { origin_ = origin; }
  const math::vector2& GetOrigin() const { return origin_; }
  // The codes, row by row from the top; a list of another size than
  // width x height is cut or filled with codes of 0.
  void SetBoard(std::int32_t width, std::int32_t height, std::vector<std::int32_t> codes);
  void SetNum(std::int32_t num) { num_ = num; }
  std::int32_t GetNum() const { return num_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  const math::vector2& GetCellSize() const { return cellSize_; }

  // Every chip refreshes when the flag changes.
  void SetHelp(bool help);
  void SetDigits(bool digits);
  bool IsHelp() const { return help_ != 0; }
  bool IsDigits() const { return digits_ != 0; }

  std::int32_t GridIndex(std::int32_t x, std::int32_t y) const { return y * width_ + x; }
  // -1 outside the board.
  std::int32_t CellIndex(std::int32_t x, std::int32_t y) const;
  // -1 outside the board.
  std::int32_t GetCellCode(std::int32_t x, std::int32_t y) const;
  // Null outside the board and for an empty cell.
  kesChip* ChipAt(std::int32_t x, std::int32_t y) const;
  void PushSettle(kesChip* chip) { settling_.push_back(chip); }
  // The chip leaves its cell, the settle list and the press.
  void RemoveChip(kesChip* chip);

  PaneObject* GetPane() const { return pane_; }
  math::random& GetRandom() { return random_; }
  const PolicyTable& GetPolicies() const { return policies_; }
  const CardTables& GetCards() const { return cards_; }
  std::int32_t GetCardWidth() const { return cardWidth_; }
  std::int32_t GetCardHeight() const { return cardHeight_; }
  std::int32_t GetMatchState() const { return matchState_; }
  float GetWinCountdown() const { return winCountdown_; }
  void SetWinCountdown(float seconds) { winCountdown_ = seconds; }
  kesChip* GetPressedChip() const { return pressed_; }
  std::int32_t GetDragAxis() const { return dragAxis_; }
  const std::vector<kesChip*>& GetSettling() const { return settling_; }

 protected:
  // Build's placing of the chips and tiles, before the kind reveals them.
  void PlaceChips(bool help, bool digits);
  // Every chip, rows from the top, shows its values.
  void RevealAll();
  // Permutations for a chip of count values; null when the table has none.
  const OrientPermutations* PolicyFor(std::int32_t count) const;
  // A new chip at the cell with the values MakeDigits gives, placed at its
  // cell's centre; a count of 0 gives the one-value special chip.
  kesChip* MakeChip(std::int32_t x, std::int32_t y);
  math::vector2 CellCentre(std::int32_t x, std::int32_t y) const;

  std::array<std::int32_t, CELL_COUNT + 1> valuesBuffer_{};
  PolicyTable policies_;

 private:
  void HandleInput();
  void FindRuns();
  void RemoveFallAndRefill();
  bool ExtendRun(std::int32_t x, std::int32_t y, const kesChip* first);
  void CommitRun();
  // The run of the chip's value from its cell one way (dx, dy), committed;
  // it stops at the board's edge.
  void RunFrom(kesChip* chip, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy);

  std::vector<std::int32_t> codes_;
  CardTables cards_;
  std::int32_t cardWidth_ = 0;
  std::int32_t cardHeight_ = 0;
  PaneObject* pane_;
  std::int32_t num_ = 6;
  std::int32_t width_ = 9;
  std::int32_t height_ = 9;
  std::vector<kesChip*> chips_;
  math::vector2 origin_{512.0f, 384.0f};
  math::vector2 cellSize_{78.0f, 78.0f};
  math::random random_;
  math::vector2 press_{0.0f, 0.0f};
  std::int32_t dragAxis_ = 0;
  kesChip* pressed_ = nullptr;
  std::vector<kesChip*> settling_;
  std::vector<kesChip*> run_;
  std::int32_t groupCounter_ = 0;
  std::int32_t matchState_ = MATCH_INPUT;
  float stateTimer_ = 0.0f;
  float flashTime_ = kFlashTime;
  float fallTime_ = 1.0f;
  float winCountdown_ = kWinCountdownOff;
  std::uint8_t help_ = 0;
  std::uint8_t digits_ = 0;
  std::int32_t sizeIndex_ = 0;
};
