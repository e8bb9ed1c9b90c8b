/*
 * Lays out a solved board, scrambles it with turns drawn from a seeded generator and reveals it
 * only afterwards. Chips and orients are drawn from bags, and the drawn orient is applied to the
 * drawn chip one or more times. The win test later looks for the solved state again.
 */
#include "game/kesLevelPuzzle.h"

#include "audio/SoundManager.h"
#include "framework/Log.h"
#include "game/kesChip.h"

kesLevelPuzzle::kesLevelPuzzle(PaneObject* pane) : kesLevel(pane) {}

kesLevelPuzzle::~kesLevelPuzzle() = default;

void kesLevelPuzzle::SetSeed(std::int32_t seed, std::int32_t seedTurns, std::int32_t timeTurns,
                             const std::vector<std::int32_t>& orients) {
  seed_ = seed;
  seedTurns_ = seedTurns;
  timeTurns_ = timeTurns;
  orients_ = orients;
}

bool kesLevelPuzzle::Build(bool help, bool digits) {
  PlaceChips(help, digits);
  std::vector<kesChip*> all;
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    for (std::int32_t x = 0; x < GetWidth(); ++x)
      if (kesChip* chip = ChipAt(x, y); chip && (GetCellCode(x, y) & CELL_ACTIVE))
        all.push_back(chip);

  // The draws come in a fixed order from fixed bags: that order is part of
  // every level file's data.
  math::random& random = GetRandom();
  std::vector<kesChip*> chipBag;
  std::vector<std::int32_t> orientBag;
  random.Seed(static_cast<std::uint32_t>(seed_));
  bool timeSeeded = false;
  // Summed in 64 bits, as two large 32-bit counts could overflow before the cap is applied.
  std::int64_t turns = static_cast<std::int64_t>(seedTurns_) + timeTurns_;
  if (turns > kMaxTurns) {
    Out_log("Shuffle cut:%lli turns to %lli", static_cast<long long>(turns),
            static_cast<long long>(kMaxTurns));
    turns = kMaxTurns;
  }
  for (std::int64_t turn = 0; turn < turns && !all.empty() && !orients_.empty(); ++turn) {
    // With seedTurns_ 5 and timeTurns_ 3, turns 0 to 4 repeat on every build and 5 to 7 vary. The
    // bags are emptied too, so the timed part starts from full ones.
    if (turn >= seedTurns_ && !timeSeeded) {
      random.SeedWithTime();
      timeSeeded = true;
      chipBag.clear();
      orientBag.clear();
    }
    // Each bag gives out every entry once before it refills, so no chip is drawn a second time
    // until all have had a turn. The two refill independently.
    if (chipBag.empty()) chipBag = all;
    if (orientBag.empty()) orientBag = orients_;
    const std::size_t oi = (random.Next() >> 16) % orientBag.size();
    const std::int32_t orient = orientBag[oi];
    const std::size_t ci = (random.Next() >> 16) % chipBag.size();
    kesChip* chip = chipBag[ci];
    const std::int32_t n = chip->GetCount();
    // Gives 1 to n - 1 steps: for n = 4 the remainder 0 to 2 becomes 1 to 3. A one-value chip
    // makes no third draw, which also keeps the modulus from being 0.
    const std::int32_t k =
        n <= 1
            ? 1
            : static_cast<std::int32_t>((random.Next() >> 16) % static_cast<std::uint32_t>(n - 1)) +
                  1;
    for (std::int32_t i = 0; i < k; ++i) chip->RotateWithEffects(orient);
    chipBag.erase(chipBag.begin() + static_cast<std::ptrdiff_t>(ci));
    orientBag.erase(orientBag.begin() + static_cast<std::ptrdiff_t>(oi));
  }
  RevealAll();
  return true;
}

const std::int32_t* kesLevelPuzzle::MakeDigits(std::int32_t x, std::int32_t y,
                                               std::int32_t* count) {
  // Outside the board the code is -1, whose low four bits would read as 15; the sign test below
  // makes the count 0.
  const std::int32_t code = GetCellCode(x, y);
  *count = code < 0 ? 0 : code & CELL_COUNT;
  for (std::int32_t i = 0; i < *count; ++i) valuesBuffer_[i] = i;
  return valuesBuffer_.data();
}

std::int32_t kesLevelPuzzle::MatchStateAfterSettle() { return MATCH_INPUT; }

void kesLevelPuzzle::CheckWin() {
  for (std::int32_t y = 0; y < GetHeight(); ++y)
    for (std::int32_t x = 0; x < GetWidth(); ++x)
      if (const kesChip* chip = ChipAt(x, y); chip && chip->GetValue() != 0) return;
  // Any value but the off mark means the win is already counted, so a repeated call neither
  // restarts the delay nor replays the sound.
  if (GetWinCountdown() != kWinCountdownOff) return;
  SetWinCountdown(kWinDelay);
  PlaySound("win", 1.0f);
}
