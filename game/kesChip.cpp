/*
 * Turns a chip's value list and keeps its sprites in step with the drag that causes the turn. Init
 * places the chip and fits its own copy of the card tables to the board; Reveal then makes the
 * value visible. Drag moves frame_ and calls Rotate when an end is passed, and Settle feeds Drag
 * after a release until frame_ is back at kRestFrame. Only the lead chip passes its movement on to
 * the card's neighbours, so an effect goes one step and cannot loop.
 */
#include "game/kesChip.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "framework/StringUtil.h"
#include "game/kesLevel.h"
#include "gui/PaneObject.h"
#include "render/motion/UpdateTN.h"
#include "render/scene/Model.h"
#include "render/scene/SpriteAnim.h"
#include "render/text/SpriteText.h"

namespace {

constexpr const char* kRotateSound = "rotate";

// The orient a drag past an end turns with: the low end turns left (2) or
// up (1), the high end right (0) or down (3).
// Indexed by family: 0 vertical, 1 horizontal.
constexpr std::int32_t kLowEndOrient[2] = {1, 2};
constexpr std::int32_t kHighEndOrient[2] = {3, 0};

const char* KindOf(std::int32_t orient) { return orient == 0 || orient == 2 ? "hor" : "vert"; }

// The value models of a drag axis.
const char* AxisModel(std::int32_t axis) { return axis == 1 ? "%i_hor" : "%i_vert"; }

int WholeFrame(float frame) { return static_cast<int>(frame); }

}  // namespace

// values_ holds at least one entry even for a count of 0, because values_[0] is read without a
// check.
kesChip::kesChip(std::int32_t count, kesLevel* level)
    : values_(static_cast<std::size_t>(std::max(count, 1)), 0), count_(count), level_(level) {
  SetParent(level->GetPane(), false);
  main_ = Model::Create(this);
  incoming_ = Model::Create(this);
  for (Model*& hint : hints_) hint = Model::Create(this);
  background_ = Model::Create(this);
  background_->SetModelByName(FormatString("back_chip%i", level->GetSizeIndex()));
}

kesChip::~kesChip() = default;

// --- set-up ---

void kesChip::Init(std::int32_t x, std::int32_t y, const std::int32_t* values,
                   const OrientPermutations* perms, const CardTables& cards, std::int32_t cardWidth,
                   std::int32_t cardHeight) {
  cardWidth_ = std::max(cardWidth, 0);
  cardHeight_ = std::max(cardHeight, 0);
  for (int o = 0; o < 4; ++o) {
    cards_[o].assign(static_cast<std::size_t>(cardWidth_) * cardHeight_, kCardNothing);
    for (int c = 0; c < cardWidth_; ++c)
      for (int r = 0; r < cardHeight_; ++r) cards_[o][c * cardHeight_ + r] = cards[o].At(c, r);
  }
  boardX_ = x;
  boardY_ = y;
  perms_ = perms;

  // The pivot is the card cell that stands for this chip; only orient 0's table is searched, and
  // the place found serves all four. With the pivot at (1, 1) and the chip at (4, 2) the origin is
  // (3, 1), so card cell (2, 1) is board cell (5, 2). Without a pivot the origin is (0, 0).
  int pivotColumn = 0, pivotRow = 0;
  bool pivot = false;
  for (int r = 0; r < cardHeight_ && !pivot; ++r)
    for (int c = 0; c < cardWidth_ && !pivot; ++c)
      if (cards_[0][c * cardHeight_ + r] == kCardPivot) {
        pivotColumn = c;
        pivotRow = r;
        pivot = true;
      }
  cardOriginX_ = pivot ? x - pivotColumn : 0;
  cardOriginY_ = pivot ? y - pivotRow : 0;

  for (int o = 0; o < 4; ++o)
    for (int c = 0; c < cardWidth_; ++c)
      for (int r = 0; r < cardHeight_; ++r) {
        const int code = level_->GetCellCode(cardOriginX_ + c, cardOriginY_ + r);
        // Off the board is tested first: -1 has every bit set and would pass the CELL_NO_CHIP
        // test, and ClearCardLine would then keep entries outside the pivot's row and column.
        if (code < 0)
          cards_[o][c * cardHeight_ + r] = kCardNothing;
        else if (code & kesLevel::CELL_NO_CHIP)
          ClearCardLine(o, c, r, pivotColumn, pivotRow);
      }

  // Copies as many values as values_ holds, so the caller's array needs at least that many; null
  // keeps the zeros.
  if (values) std::copy(values, values + values_.size(), values_.begin());
  SetSpriteFrame(FormatString("%i_hor", values_[0]));
  UpdateHints();
}

// Clears the empty cell's entry and those beyond it, so a turn does not reach across a gap. With
// the pivot in row 2 of 5, a gap in row 3 clears rows 3 and 4, and one in row 1 clears rows 0 and
// 1. A cell in neither the pivot's row nor its column changes nothing.
void kesChip::ClearCardLine(int orient, int column, int row, int pivotColumn, int pivotRow) {
  std::vector<std::int32_t>& table = cards_[orient];
  if (column == pivotColumn) {
    if (row < pivotRow && row >= 0)
      for (int r = 0; r <= row; ++r) table[column * cardHeight_ + r] = kCardNothing;
    else if (row > pivotRow && row < cardHeight_)
      for (int r = row; r < cardHeight_; ++r) table[column * cardHeight_ + r] = kCardNothing;
  } else if (row == pivotRow) {
    if (column < pivotColumn && column >= 0)
      for (int c = 0; c <= column; ++c) table[c * cardHeight_ + row] = kCardNothing;
    else if (column > pivotColumn && column < cardWidth_)
      for (int c = column; c < cardWidth_; ++c) table[c * cardHeight_ + row] = kCardNothing;
  }
}

std::int32_t kesChip::GetCardEntry(std::int32_t orient, std::int32_t column,
                                   std::int32_t row) const {
  if (orient < 0 || orient > 3 || column < 0 || row < 0 || column >= cardWidth_ ||
      row >= cardHeight_)
    return kCardNothing;
  return cards_[orient][column * cardHeight_ + row];
}

kesChip* kesChip::CardChip(int column, int row) const {
  return level_->ChipAt(cardOriginX_ + column, cardOriginY_ + row);
}

// --- turns ---

std::int32_t kesChip::Pick(std::int32_t orient, std::int32_t i) const {
  const Permutation& p = (*perms_)[orient];
  std::int32_t j = static_cast<std::size_t>(i) < p.size() ? p[i] : i;
  // An index past the list takes the last value.
  if (j >= count_) j = count_ - 1;
  return std::max(j, 0);
}

// Each place takes the value its permutation entry points at: {5, 6, 7} with {2, 0, 1} becomes {7,
// 5, 6}. The copy is needed because values_[1] already holds 5 when the last place asks for the
// old 6. Without a permutation the values stay, but the kind is still returned.
const char* kesChip::Rotate(std::int32_t orient) {
  if (orient >= 0 && orient < 4 && perms_ && !(*perms_)[orient].empty()) {
    const std::vector<std::int32_t> before = values_;
    for (std::int32_t i = 0; i < count_ && i < static_cast<std::int32_t>(values_.size()); ++i)
      values_[i] = before[Pick(orient, i)];
  }
  incomingValue_ = -1;
  return KindOf(orient);
}

// Must agree with what Rotate puts in values_[0], because the hints and the incoming sprite show
// it before the turn happens.
std::int32_t kesChip::ValueAfter(std::int32_t orient) const {
  if (orient >= 0 && orient < 4 && perms_ && !(*perms_)[orient].empty())
    return values_[std::min<std::size_t>(Pick(orient, 0), values_.size() - 1)];
  return values_[0];
}

void kesChip::ShowTurn(const char* kind) {
  kind_ = kind;
  if (revealed_) SetSpriteFrame(FormatString("%i_%s", values_[0], kind));
}

void kesChip::RotateWithEffects(std::int32_t orient) {
  ShowTurn(Rotate(orient));
  incomingValue_ = -1;
  if (revealed_) PlaySound(kRotateSound, 1.0f);
  if (cardHeight_ >= 1 && orient >= 0 && orient < 4) {
    for (int r = 0; r < cardHeight_; ++r)
      for (int c = 0; c < cardWidth_; ++c) {
        const std::int32_t d = cards_[orient][c * cardHeight_ + r];
        kesChip* neighbour = d >= 0 ? CardChip(c, r) : nullptr;
        if (!neighbour) continue;
        // Neighbours get Rotate, not RotateWithEffects, or two chips in each other's cards would
        // turn each other without end.
        neighbour->ShowTurn(neighbour->Rotate(d));
        neighbour->incomingValue_ = -1;
        neighbour->UpdateHints();
      }
  }
  UpdateHints();
}

// --- dragging and settling ---

void kesChip::ShowMainFrame() {
  if (mainSprite_) mainSprite_->SetFrame(static_cast<std::uint32_t>(WholeFrame(frame_)));
}

void kesChip::Drag(std::int32_t axis, float amount, bool lead) {
  if ((axis == 1 || axis == 2) && axis_ != axis) {
    SetSpriteFrame(FormatString(AxisModel(axis), values_[0]));
    axis_ = axis;
  }
  // Cells are square, so the width serves both axes: in a 70-pixel cell, 35 pixels move the frame
  // by 10.
  frame_ = frame_ + amount * kLastFrame / level_->GetCellSize().x;
  const std::int32_t family = axis == 1 ? 1 : 0;
  // The remainder past an end is kept: frame -2 becomes frame 8 of the new value. One large step
  // can pass several turns, hence the loops; exactly 0 or 20 does not turn yet.
  while (frame_ < 0.0f) {
    frame_ += kRestFrame;
    ShowTurn(Rotate(kLowEndOrient[family]));
    incomingValue_ = -1;
    if (revealed_ && lead) PlaySound(kRotateSound, 1.0f);
    // After the turn frame_ is already below 10, so Settle's test for SETTLE_BACK_DOWN ends the
    // settling in the same call.
    if (settleState_ == SETTLE_TO_LOW_TURN) settleState_ = SETTLE_BACK_DOWN;
  }
  while (frame_ > kLastFrame) {
    frame_ -= kRestFrame;
    ShowTurn(Rotate(kHighEndOrient[family]));
    incomingValue_ = -1;
    if (revealed_ && lead) PlaySound(kRotateSound, 1.0f);
    if (settleState_ == SETTLE_TO_HIGH_TURN) settleState_ = SETTLE_BACK_UP;
  }
  ShowMainFrame();

  if ((axis == 1 || axis == 2) && frame_ != kRestFrame) {
    const std::int32_t value = frame_ < kRestFrame ? ValueAfter(kLowEndOrient[family])
                                                   : ValueAfter(kHighEndOrient[family]);
    if (value != incomingValue_) {
      incomingValue_ = value;
      SetSprite(FormatString(AxisModel(axis), value));
    }
  }
  if (incomingSprite_) {
    // The incoming sprite runs half an animation ahead: main frame 15 pairs with 5, and at main
    // frame 20 it stands at 10, where the new value goes on after the turn.
    int shown = WholeFrame(frame_) + 10;
    if (shown > 20) shown -= 20;
    incomingSprite_->SetFrame(static_cast<std::uint32_t>(shown));
  }

  if (lead) {
    // The table follows the direction of this step; the entry d then gives each neighbour its own
    // direction, with the lead's distance.
    const std::int32_t orient = axis == 1 ? (amount >= 0.0f ? 0 : 2) : (amount <= 0.0f ? 1 : 3);
    const float size = std::fabs(amount);
    if (cardHeight_ >= 1) {
      for (int r = 0; r < cardHeight_; ++r)
        for (int c = 0; c < cardWidth_; ++c) {
          const std::int32_t d = cards_[orient][c * cardHeight_ + r];
          kesChip* neighbour = d >= 0 && d <= 3 ? CardChip(c, r) : nullptr;
          if (!neighbour) continue;
          switch (d) {
            case 0: neighbour->Drag(1, size, false); break;
            case 1: neighbour->Drag(2, -size, false); break;
            case 2: neighbour->Drag(1, -size, false); break;
            default: neighbour->Drag(2, size, false); break;
          }
        }
    }
  }
  UpdateHints();
}

void kesChip::PutAtRest() {
  settleSpeed_ = 0.0f;
  incomingValue_ = -1;
  frame_ = kRestFrame;
  ShowMainFrame();
  axis_ = 0;
  incoming_->SetModelById(-1);
  incomingSprite_ = nullptr;
}

bool kesChip::Settle(float dt) {
  // Short of a quarter turn either way the chip goes back to rest; past it,
  // on to the turn.
  if (settleSpeed_ == 0.0f && frame_ != kRestFrame) {
    // Reached on the first call after a release, while the speed is still 0. Frame 5 exactly goes
    // back and frame 15 exactly runs on; a chip released at frame 10 is done in the same call.
    if (frame_ < kLowTurnFrame) {
      settleState_ = SETTLE_TO_LOW_TURN;
      settleSpeed_ = -kSettleSpeed;
    } else if (frame_ < kRestFrame) {
      settleState_ = SETTLE_BACK_UP;
      settleSpeed_ = kSettleSpeed;
    } else if (frame_ < kHighTurnFrame) {
      settleState_ = SETTLE_BACK_DOWN;
      settleSpeed_ = -kSettleSpeed;
    } else {
      settleState_ = SETTLE_TO_HIGH_TURN;
      settleSpeed_ = kSettleSpeed;
    }
  }
  // Leading makes the card's neighbours settle along. In a 70-pixel cell the settle speed is 20
  // frames a second, so from frame 15 the turn takes about a quarter of a second.
  if (settleSpeed_ != 0.0f) Drag(axis_, dt * settleSpeed_, true);
  if ((settleState_ == SETTLE_BACK_UP && frame_ >= kRestFrame) ||
      (settleState_ == SETTLE_BACK_DOWN && frame_ <= kRestFrame)) {
    settleState_ = SETTLE_REST;
    PutAtRest();
  }
  if (settleState_ != SETTLE_REST) return false;
  settleSpeed_ = 0.0f;
  incomingValue_ = -1;
  frame_ = kRestFrame;
  // Dragged neighbours are not queued to settle by that drag, so the chips in the card's rectangle
  // are put at rest here.
  for (int y = cardOriginY_; y < cardOriginY_ + cardHeight_; ++y)
    for (int x = cardOriginX_; x < cardOriginX_ + cardWidth_; ++x)
      if (kesChip* chip = level_->ChipAt(x, y)) chip->PutAtRest();
  return true;
}

void kesChip::QueueSettle() { level_->PushSettle(this); }

// --- what the chip shows ---

void kesChip::SetSpriteFrame(const char* name) {
  main_->SetModelByName(name);
  // Taken again every time: the old sprite went with the old model.
  mainSprite_ = dynamic_cast<SpriteAnim*>(main_->GetSprite(0));
  const int frame = WholeFrame(frame_);
  if (mainSprite_ && frame >= 0 && frame <= 20) {
    mainSprite_->SetPlaying(0);
    mainSprite_->SetFrame(static_cast<std::uint32_t>(frame));
  }
  main_->SetLocalBounds(math::vector2(-kHitHalfSize, -kHitHalfSize),
                        math::vector2(kHitHalfSize, kHitHalfSize));
}

void kesChip::SetSprite(const char* name) {
  incoming_->SetModelByName(name);
  incomingSprite_ = dynamic_cast<SpriteAnim*>(incoming_->GetSprite(0));
  if (incomingSprite_) incomingSprite_->SetPlaying(0);
}

void kesChip::Reveal() {
  revealed_ = 1;
  SetSpriteFrame(FormatString("%i_%s", values_[0], kind_));
  UpdateHints();
}

void kesChip::UpdateHints() {
  if (!revealed_) return;
  for (int o = 0; o < 4; ++o) {
    if (level_->IsHelp()) {
      const std::int32_t v = ValueAfter(o);
      // Drag calls this on each step, so an unchanged hint keeps its model; -1 marks no hint,
      // which makes switching help on load it again.
      if (hintValues_[o] == v) continue;
      hints_[o]->SetModelByName(FormatString("%i_h%i", v, o));
      hintValues_[o] = v;
    } else {
      hints_[o]->SetModelById(-1);
      hintValues_[o] = -1;
    }
  }
}

void kesChip::UpdateDigits() {
  if (!level_->IsDigits()) {
    background_->ClearText();
    return;
  }
  SpriteText* text = background_->GetOrCreateText();
  text->SetFontByName("text");
  text->SetColor(0xFF000000u);
  text->Move(math::vector2(5.0f, 5.0f));
  text->SetPixelSnap(1);
  text->SetText(FormatString("%i", count_), 0);
  text->SetLayer(10);
}

void kesChip::SetActive(bool active) {
  active_ = active ? 1 : 0;
  if (!active) background_->SetModelByName(FormatString("passive%i", level_->GetSizeIndex()));
}

// --- leaving the board ---

void kesChip::MoveDown(std::int32_t rows) {
  UpdateTN* mover = GetOrCreateUpdater();
  // A chip still on its way (a new chip coming in, an earlier fall) goes on
  // from where that move ends, not from where it happens to be: the cell
  // moved at once, and so must the place the chip comes to rest.
  const math::vector2 from = mover->IsIdle() ? GetPosition() : mover->GetTarget();
  mover->SetSpeed(kFallSpeed);
  mover->MoveTo(from + math::vector2(0.0f, rows * level_->GetCellSize().y));
  // The card origin falls with the chip, so card cells keep their offset from it. boardY_ must
  // match the cell the level files the chip under, since RemoveChip looks there.
  boardY_ += rows;
  cardOriginY_ += rows;
}

void kesChip::RemoveFromLevel() {
  // The level drops its pointers first, while the chip's board place can still be read; the caller
  // must not use the chip afterwards.
  level_->RemoveChip(this);
  delete this;
}
