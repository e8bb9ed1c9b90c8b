// The puzzle kind ("PUZZLE"): the board starts solved (every chip shows 0),
// is scrambled by a series of turns drawn from the level's seed, and is
// shown only then; it is won when every chip shows 0 again. The seed and
// its turns are part of the level data: the same file gives the same board
// on every machine, and only the time-seeded turns differ between plays.
#pragma once

#include <cstdint>
#include <vector>

#include "game/kesLevel.h"

class kesLevelPuzzle : public kesLevel {
 public:
  // What a level file without a Seed element plays with.
  static constexpr std::int32_t kDefaultSeed = 1234;
  static constexpr std::int32_t kDefaultSeedTurns = 1;
  static constexpr std::int32_t kDefaultTimeTurns = 0;
  static constexpr float kWinDelay = 1.5f;
  // A shuffle needs no more turns than this to scramble any board; a file
  // that asks for more is cut here rather than holding the program up.
  static constexpr std::int64_t kMaxTurns = 1000000;

  explicit kesLevelPuzzle(PaneObject* pane);
  ~kesLevelPuzzle() override;

  void SetSeed(std::int32_t seed, std::int32_t seedTurns, std::int32_t timeTurns,
               const std::vector<std::int32_t>& orients) override;
  // The board, the shuffle, then every chip revealed. With no active chip
  // or no orient to draw from, nothing is shuffled.
  bool Build(bool help, bool digits) override;
  // Values 0, 1, ..., count - 1.
  const std::int32_t* MakeDigits(std::int32_t x, std::int32_t y, std::int32_t* count) override;
  // No runs, no falling.
  std::int32_t MatchStateAfterSettle() override;
  // Every chip showing 0 starts the countdown (once) and plays "win".
  void CheckWin() override;

  std::int32_t GetSeed() const { return seed_; }
  std::int32_t GetSeedTurns() const { return seedTurns_; }
  std::int32_t GetTimeTurns() const { return timeTurns_; }
  const std::vector<std::int32_t>& GetOrients() const { return orients_; }

 private:
  std::int32_t seed_ = kDefaultSeed;
  std::int32_t seedTurns_ = kDefaultSeedTurns;
  std::int32_t timeTurns_ = kDefaultTimeTurns;
  std::vector<std::int32_t> orients_;
};
