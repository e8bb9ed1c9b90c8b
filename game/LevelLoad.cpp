/*
 * Gathers everything a level file says while the "Level" element is open and builds the level in
 * one go when it ends. Load reads the attributes and sizes the buffers, so it has to run first;
 * the child elements then fill those buffers through the pointers CellCode, StartCard and
 * StartPolicy give out. A refusal along the way sets refused_, and End then builds nothing.
 */
#include "game/LevelLoad.h"

#include <algorithm>

#include "framework/IDocumentLoad.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "game/kesLevel.h"
#include "game/kesLevelFlipflop.h"
#include "game/kesLevelHolder.h"
#include "game/kesLevelPuzzle.h"

namespace {
LoaderRegistration s_registration("Level", &LevelLoad::Create);
}

ILoadable* LevelLoad::Create() { return new LevelLoad(); }

void LevelLoad::Load(IData*, IElementLoad* element) {
  // Null when the user data is no level holder; End then logs that and builds nothing.
  holder_ = dynamic_cast<kesLevelHolder*>(element->GetDocument()->GetUserData());
  const char* type = nullptr;
  element->GetString("type", &type);
  type_ = type ? type : "";
  const char* help = nullptr;
  element->GetString("help", &help);
  if (help) element->GetBool("help", &help_);
  element->GetBool("digits", &digits_);
  element->GetInt("x", &x_);
  element->GetInt("y", &y_);
  element->GetInt("num", &num_);
  element->GetInt("size", &size_);
  if (x_ < 1 || y_ < 1 || x_ > kMaxBoardSide || y_ > kMaxBoardSide) {
    Refuse("board", x_, y_);
    // With no columns or rows CellCode gives null for any cell, so the child elements' rows change
    // nothing.
    x_ = y_ = 0;
  }
  codes_.assign(static_cast<std::size_t>(x_) * y_, 0);
  rowCounter_ = 0;
  for (CardTable& card : cards_) card = CardTable{};
  policies_.assign(kesLevel::kPolicySizes, OrientPermutations{});
}

// Only the first refusal is logged; later ones just keep the flag set.
void LevelLoad::Refuse(const char* why, std::int32_t a, std::int32_t b) {
  if (!refused_) Out_log("Level refused: %s %i x %i", why, a, b);
  refused_ = true;
}

std::int32_t* LevelLoad::CellCode(std::int32_t column, std::int32_t row) {
  if (column < 0 || row < 0 || column >= x_ || row >= y_) return nullptr;
  // Cells lie row by row: on a board 5 wide, column 2 of row 3 is at 3 * 5 + 2 = 17.
  return &codes_[static_cast<std::size_t>(row) * x_ + column];
}

CardTable* LevelLoad::StartCard(std::int32_t orient, std::int32_t columns, std::int32_t rows) {
  if (columns < 0 || rows < 0 || columns > kMaxCardSide || rows > kMaxCardSide) {
    Refuse("card", columns, rows);
    return nullptr;
  }
  // An oversized card refuses the whole level, but an unknown orient only drops this card.
  if (orient < 0 || orient > 3) return nullptr;
  cards_[orient].Reset(columns, rows);
  cardWidth_ = columns;
  cardHeight_ = rows;
  return &cards_[orient];
}

Permutation* LevelLoad::StartPolicy(std::int32_t orient, std::int32_t count) {
  if (orient < 0 || orient > 3 || count < 1 || count > kesLevel::kPolicySizes || count > num_)
    return nullptr;
  // Slot 0 holds the policies for a count of 1, hence the minus one.
  Permutation& p = policies_[count - 1][orient];
  p.assign(static_cast<std::size_t>(std::min(num_, kMaxChipValues)), 0);
  return &p;
}

void LevelLoad::AddSeed(std::int32_t seed, std::int32_t seedTurns, std::int32_t timeTurns,
                        const std::vector<std::int32_t>& orients) {
  seeded_ = true;
  seed_ = seed;
  seedTurns_ = seedTurns;
  timeTurns_ = timeTurns;
  // Orients add up over several seeds while the numbers above are replaced: {0, 1} and then {2}
  // leave {0, 1, 2} with the last seed's values.
  orients_.insert(orients_.end(), orients.begin(), orients.end());
}

void LevelLoad::End(IData*) {
  // Checked here, where the board's size and its centre are both known.
  if (!refused_ && !kesLevel::ShowsOnScreen(position_, x_, y_, size_)) {
    Out_log("Level refused: position %g, %g", position_.x, position_.y);
    refused_ = true;
  }
  if (refused_) return;
  if (!holder_) {
    Out_log("Level not built: no level holder");
    return;
  }
  kesLevel* level;
  // The type must match exactly; a missing or different one gives the plain level.
  if (type_ == "PUZZLE")
    level = new kesLevelPuzzle(holder_->GetPane());
  else if (type_ == "FLIPFLOP")
    level = new kesLevelFlipflop(holder_->GetPane());
  else
    level = new kesLevel(holder_->GetPane());
  holder_->SetLevel(level);
  if (seeded_)
    level->SetSeed(seed_, seedTurns_, timeTurns_, orients_);
  else
    level->SetSeed(kesLevelPuzzle::kDefaultSeed, kesLevelPuzzle::kDefaultSeedTurns,
                   kesLevelPuzzle::kDefaultTimeTurns, {0, 1, 2, 3});
  level->SetSizeIndex(size_);
  level->SetOrigin(position_);
  // The codes are moved away, so pointers from CellCode must not be used from here on.
  level->SetBoard(x_, y_, std::move(codes_));
  level->SetNum(num_);
  level->SetPolicies(policies_);
  level->SetCards(cards_, cardWidth_, cardHeight_);
  // Comes last, once seed, board, policies and cards have all been handed over.
  level->Build(help_ != 0, digits_ != 0);
}
