/*
 * Runs a match-three board whose chips the player turns by dragging. The setters take the
 * configuration first, and Build then makes the chips from it. Update drives play through
 * matchState_: input, finding runs, flashing them, removing and refilling, falling, then finding
 * runs again until none is left. codes_ says what each cell may hold, while chips_ has the chip
 * now in the cell or null. RemoveChip takes a chip out of chips_, settling_ and pressed_, the
 * places that keep chip pointers from frame to frame.
 */
#include "game/kesLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/SoundManager.h"
#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/MathFunctions.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/StringUtil.h"
#include "game/kesApplication.h"
#include "game/kesChip.h"
#include "gui/PaneObject.h"
#include "render/motion/UpdateTN.h"
#include "render/scene/Model.h"

namespace {

// The side of a square cell in pixels, by size index.
constexpr float kCellSizes[4] = {78.0f, 70.0f, 62.0f, 54.0f};
// The level won: the value the signal carries.
constexpr std::int32_t kWonValue = 100;
// New chips come in from this many rows above the board.
constexpr std::int32_t kRefillRowsAbove = 3;

int Trunc(float v) { return static_cast<int>(v); }

}  // namespace

kesLevel::kesLevel(PaneObject* pane) : pane_(pane) {
  random_.SeedWithTime();
  if (Singleton<kesApplication>::Exists())
    Singleton<kesApplication>::Instance()->SetCurrentLevel(this);
}

kesLevel::~kesLevel() {
  if (Singleton<kesApplication>::Exists())
    Singleton<kesApplication>::Instance()->ClearCurrentLevel(this);
}

// --- configuration ---

void kesLevel::SetCards(const CardTables& cards, std::int32_t width, std::int32_t height) {
  cards_ = cards;
  cardWidth_ = width;
  cardHeight_ = height;
}

// Chips keep pointers into this table through PolicyFor, so it has to be set before the chips are
// made and left alone while they live.
void kesLevel::SetPolicies(const PolicyTable& table) { policies_ = table; }

// True when some part of the board lies inside the screen. An edge that only touches does not
// count: one 78-pixel column centred at x = -39 spans -78 to 0 and is refused. An unknown size
// index is measured with the largest cell.
bool kesLevel::ShowsOnScreen(const math::vector2& centre, std::int32_t width,
                             std::int32_t height, std::int32_t sizeIndex) {
  const float side = sizeIndex >= 0 && sizeIndex <= 3 ? kCellSizes[sizeIndex] : kCellSizes[0];
  const float left = centre.x - 0.5f * side * width;
  const float top = centre.y - 0.5f * side * height;
  return std::isfinite(left) && std::isfinite(top) && left < kScreenWidth &&
         left + side * width > 0.0f && top < kScreenHeight && top + side * height > 0.0f;
}

void kesLevel::SetSizeIndex(std::int32_t index) {
  // An index out of range leaves the earlier size in place.
  if (index < 0 || index > 3) return;
  cellSize_ = math::vector2(kCellSizes[index], kCellSizes[index]);
  sizeIndex_ = index;
}

void kesLevel::SetBoard(std::int32_t width, std::int32_t height, std::vector<std::int32_t> codes) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  codes_ = std::move(codes);
  // A list that is too short is filled up with code 0, and MakeChip gives such a cell the single
  // special chip, not an empty place.
  codes_.resize(static_cast<std::size_t>(width_) * height_, 0);
}

const OrientPermutations* kesLevel::PolicyFor(std::int32_t count) const {
  // Entry 0 serves a count of 1, so a table of 10 entries answers counts 1 to 10 and gives null
  // for 11.
  if (count < 1 || static_cast<std::size_t>(count) > policies_.size()) return nullptr;
  return &policies_[count - 1];
}

// --- the board ---

std::int32_t kesLevel::CellIndex(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return GridIndex(x, y);
}

std::int32_t kesLevel::GetCellCode(std::int32_t x, std::int32_t y) const {
  const std::int32_t i = CellIndex(x, y);
  return i < 0 ? -1 : codes_[i];
}

kesChip* kesLevel::ChipAt(std::int32_t x, std::int32_t y) const {
  const std::int32_t i = CellIndex(x, y);
  // Until PlaceChips runs, chips_ can be shorter than the board, so the index is checked against
  // it as well.
  if (i < 0 || static_cast<std::size_t>(i) >= chips_.size()) return nullptr;
  return chips_[i];
}

void kesLevel::RemoveChip(kesChip* chip) {
  const std::int32_t i = CellIndex(chip->GetBoardX(), chip->GetBoardY());
  // The cell is emptied only if it still holds this chip; another chip may have taken the place.
  if (i >= 0 && chips_[i] == chip) chips_[i] = nullptr;
  settling_.erase(std::remove(settling_.begin(), settling_.end(), chip), settling_.end());
  if (pressed_ == chip) {
    pressed_ = nullptr;
    dragAxis_ = 0;
  }
}

// Takes cells outside the board too; the refill uses row -3 to find its starting point.
math::vector2 kesLevel::CellCentre(std::int32_t x, std::int32_t y) const {
  return origin_ + math::vector2(x * cellSize_.x, y * cellSize_.y) + cellSize_ * 0.5f;
}

// The cell must be empty, since its pointer is overwritten. The values lie in a buffer shared by
// all chips and are good only until the next MakeDigits call, so Init has to take them over at
// once.
kesChip* kesLevel::MakeChip(std::int32_t x, std::int32_t y) {
  std::int32_t count = 0;
  const std::int32_t* values = MakeDigits(x, y, &count);
  kesChip* chip;
  math::vector2 at;
  if (count == 0) {
    static const std::int32_t special[1] = {kSpecialValue};
    chip = new kesChip(1, this);
    chip->Init(x, y, special, nullptr, cards_, cardWidth_, cardHeight_);
    at = CellCentre(x, y);
  } else {
    chip = new kesChip(count, this);
    chip->Init(x, y, values, PolicyFor(count), cards_, cardWidth_, cardHeight_);
    at = origin_ + math::vector2(x * cellSize_.x, y * cellSize_.y) +
         math::vector2(static_cast<float>(Trunc(cellSize_.x / 2)),
                       static_cast<float>(Trunc(cellSize_.y / 2)));
  }
  chips_[GridIndex(x, y)] = chip;
  chip->SetPosition(at);
  chip->SetActive((GetCellCode(x, y) & CELL_ACTIVE) != 0);
  return chip;
}

void kesLevel::PlaceChips(bool help, bool digits) {
  // origin_ comes in as the board's centre and leaves as its top left corner: 8 columns of 78
  // pixels around 512 start at 512 - 312 = 200. A second run without a new centre would shift the
  // board.
  origin_.x = static_cast<float>(Trunc(origin_.x - 0.5f * cellSize_.x * width_));
  origin_.y = static_cast<float>(Trunc(origin_.y - 0.5f * cellSize_.y * height_));
  help_ = help ? 1 : 0;
  digits_ = digits ? 1 : 0;
  chips_.assign(codes_.size(), nullptr);
  // Row by row from the top left, so that the left and upper neighbours MakeDigits compares with
  // are already there.
  for (std::int32_t y = 0; y < height_; ++y)
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::int32_t code = codes_[GridIndex(x, y)];
      if (code & CELL_NO_CHIP) {
        if (code & CELL_PASSIVE_TILE) {
          Model* tile = Model::Create(pane_);
          tile->SetModelByName(FormatString("passive%i", sizeIndex_));
          tile->SetPosition(CellCentre(x, y));
        }
        continue;
      }
      MakeChip(x, y);
    }
  // A level that starts with its digits on shows them at once.
  if (digits_)
    for (kesChip* chip : chips_)
      if (chip) chip->UpdateDigits();
}

void kesLevel::RevealAll() {
  for (kesChip* chip : chips_)
    if (chip) chip->Reveal();
}

bool kesLevel::Build(bool help, bool digits) {
  PlaceChips(help, digits);
  // Revealed at once, so a turned chip shows its new first value.
  RevealAll();
  return true;
}

// Draws values from 0 to count - 1 and tries to give the first one a value that differs from the
// left and upper chips, so fewer runs exist from the start. With a count of 0 the buffer is left
// as it was and the caller must not use it.
const std::int32_t* kesLevel::MakeDigits(std::int32_t x, std::int32_t y, std::int32_t* count) {
  const kesChip* leftChip = ChipAt(x - 1, y);
  const kesChip* upChip = ChipAt(x, y - 1);
  const std::int32_t left = leftChip ? leftChip->GetValue() : -1;
  const std::int32_t up = upChip ? upChip->GetValue() : -1;
  const std::int32_t code = GetCellCode(x, y);
  *count = code < 0 ? 0 : code & CELL_COUNT;
  if (*count == 0) return valuesBuffer_.data();
  std::int32_t first =
      static_cast<std::int32_t>(random_.Next() % static_cast<std::uint32_t>(*count));
  // The limit is needed because a free value may not exist: with count 2, a left chip showing 0
  // and an upper one showing 1 rule out every draw. The last draw then stands.
  for (int draw = 1; draw < kMaxRedraws && (first == left || first == up); ++draw)
    first = static_cast<std::int32_t>(random_.Next() % static_cast<std::uint32_t>(*count));
  valuesBuffer_[0] = first;
  for (std::int32_t i = 1; i < *count; ++i)
    valuesBuffer_[i] =
        static_cast<std::int32_t>(random_.Next() % static_cast<std::uint32_t>(*count));
  return valuesBuffer_.data();
}

std::int32_t kesLevel::MatchStateAfterSettle() { return MATCH_FIND_RUNS; }

void kesLevel::CheckWin() {}

std::int32_t kesLevel::MapDragAxis(std::int32_t axis) { return axis; }

void kesLevel::SetHelp(bool help) {
  if ((help_ != 0) == help) return;
  help_ = help ? 1 : 0;
  for (kesChip* chip : chips_)
    if (chip) chip->UpdateHints();
}

void kesLevel::SetDigits(bool digits) {
  if ((digits_ != 0) == digits) return;
  digits_ = digits ? 1 : 0;
  for (kesChip* chip : chips_)
    if (chip) chip->UpdateDigits();
}

// --- the frame ---

bool kesLevel::Update(float dt) {
  if (IsGlobalPaused()) return false;
  // The countdown is not reset here, so the signal goes out on each frame until play is paused.
  if (winCountdown_ < 0.0f) {
    if (Signal* won = GetSignal(SIGNAL_LEVEL_WON)) won->Emit(ToSignalValue(kWonValue));
    return false;
  }
  // A value of kWinCountdownOff or more means that no win is pending. While the countdown runs,
  // input, settling and matching all stand still.
  if (winCountdown_ > 0.0f && winCountdown_ < kWinCountdownOff) {
    winCountdown_ -= dt;
    // Frame times that add up to the delay exactly would leave the
    // countdown at 0, where play goes on and the level is never won.
    if (winCountdown_ == 0.0f) winCountdown_ = -dt;
    return false;
  }

  if (matchState_ == MATCH_INPUT) HandleInput();

  bool settled = false;
  // By index: a settle may leave others to settle (never removes any).
  for (std::size_t i = 0; i < settling_.size();) {
    if (settling_[i]->Settle(dt)) {
      // The next chip slides into index i, so i moves on only when nothing was erased.
      settling_.erase(settling_.begin() + static_cast<std::ptrdiff_t>(i));
      matchState_ = MatchStateAfterSettle();
      settled = true;
    } else {
      ++i;
    }
  }
  if (settled) CheckWin();

  // These tests are separate, so one frame can pass through several states: a settled chip's run
  // is found and starts flashing at once. With a flash of 0.5 and frames of 0.25 the timer reads
  // 0.25, then 0, and the third frame removes the chips.
  if (matchState_ == MATCH_FIND_RUNS) FindRuns();
  if (matchState_ == MATCH_FLASH) {
    if (stateTimer_ <= 0.0f)
      matchState_ = MATCH_REMOVE;
    else
      stateTimer_ -= dt;
  }
  if (matchState_ == MATCH_REMOVE) RemoveFallAndRefill();
  if (matchState_ == MATCH_FALL) {
    if (stateTimer_ <= 0.0f)
      matchState_ = MATCH_FIND_RUNS;
    else
      stateTimer_ -= dt;
  }
  return true;
}

void kesLevel::HandleInput() {
  Mouse* mouse = Mouse::Instance();
  if (mouse->JustPressed(0)) {
    press_ = mouse->GetPosition();
    pressed_ = nullptr;
    for (kesChip* chip : chips_) {
      if (!chip || !chip->IsActive() || !chip->GetMainNode()->HitTest(press_)) continue;
      pressed_ = chip;
      PlaySound("click", 1.0f);
      break;
    }
  } else if (pressed_ && mouse->IsDown(0)) {
    const math::vector2 p = mouse->GetPosition();
    // The axis is chosen once and kept until release. Until one direction leads by more than
    // kAxisLead, press_ stays where it was, so slow movement adds up and the first Drag gets the
    // whole distance.
    if (dragAxis_ == 0) {
      const int dx = Trunc(p.x) - Trunc(press_.x);
      const int dy = Trunc(p.y) - Trunc(press_.y);
      int axis = 0;
      if (std::abs(dx) > std::abs(dy) + kAxisLead)
        axis = 1;
      else if (std::abs(dy) > std::abs(dx) + kAxisLead)
        axis = 2;
      dragAxis_ = MapDragAxis(axis);
    }
    if (dragAxis_ != 0) {
      const math::vector2 d = p - press_;
      // Moving press_ along makes each later Drag receive only the movement since the last frame.
      press_ = p;
      if (dragAxis_ == 1)
        pressed_->Drag(1, kDragShare * d.x, true);
      else if (dragAxis_ == 2)
        pressed_->Drag(2, kDragShare * d.y, true);
    }
  } else if (pressed_) {
    // Released, in this frame or while the board was clearing and input
    // waited: a release missed then would leave the chip half turned.
    pressed_->QueueSettle();
    dragAxis_ = 0;
    pressed_ = nullptr;
  }
}

// --- match three ---

bool kesLevel::ExtendRun(std::int32_t x, std::int32_t y, const kesChip* first) {
  kesChip* chip = ChipAt(x, y);
  if (!chip || chip->GetValue() != first->GetValue()) return false;
  run_.push_back(chip);
  return true;
}

void kesLevel::CommitRun() {
  if (run_.size() >= 3) {
    // A chip that lies in several runs keeps the last number. Removal only asks whether it is 0 or
    // more.
    for (kesChip* chip : run_) chip->SetGroup(groupCounter_);
    ++groupCounter_;
  }
  run_.clear();
}

void kesLevel::RunFrom(kesChip* chip, std::int32_t x, std::int32_t y, std::int32_t dx,
                       std::int32_t dy) {
  run_.assign(1, chip);
  std::int32_t i = x + dx, j = y + dy;
  while (ExtendRun(i, j, chip)) {
    i += dx;
    j += dy;
  }
  CommitRun();
}

// Looks in four directions from every chip, so each run is found from both its ends. For 2 2 2 1
// in a row, the first chip marks all three going right, the middle one finds only pairs, and the
// third marks them again going left.
void kesLevel::FindRuns() {
  for (kesChip* chip : chips_)
    if (chip) chip->SetGroup(-1);
  groupCounter_ = 0;
  for (std::int32_t y = 0; y < height_; ++y)
    for (std::int32_t x = 0; x < width_; ++x) {
      kesChip* chip = ChipAt(x, y);
      if (!chip) continue;
      RunFrom(chip, x, y, 1, 0);
      RunFrom(chip, x, y, -1, 0);
      RunFrom(chip, x, y, 0, 1);
      RunFrom(chip, x, y, 0, -1);
    }
  // Input is the result unless some chip has a group, which turns the state to flashing.
  matchState_ = MATCH_INPUT;
  for (kesChip* chip : chips_) {
    if (!chip || chip->GetGroup() < 0) continue;
    chip->GetMainNode()->SetColor(kFlashColour, 2);
    stateTimer_ = flashTime_;
    matchState_ = MATCH_FLASH;
  }
}

void kesLevel::RemoveFallAndRefill() {
  // Goes by index because RemoveFromLevel sets entries of chips_ to null during the loop.
  for (std::size_t i = 0; i < chips_.size(); ++i)
    if (chips_[i] && chips_[i]->GetGroup() >= 0) chips_[i]->RemoveFromLevel();

  // A cell of code 0 had its one chip from the start and gets no other; a
  // cell without a chip never takes one, though chips fall past it.
  auto takesChip = [this](std::int32_t x, std::int32_t y) {
    const std::int32_t code = GetCellCode(x, y);
    return !ChipAt(x, y) && code != 0 && !(code & CELL_NO_CHIP);
  };
  // From the bottom up, each free cell takes the nearest chip above it, which keeps the order in
  // the column. With chips A in row 0 and B in row 2 of four rows, row 3 takes B, then row 2 takes
  // A, and rows 0 and 1 are left for the refill.
  for (std::int32_t x = 0; x < width_; ++x)
    for (std::int32_t y = height_ - 1; y >= 0; --y) {
      if (!takesChip(x, y)) continue;
      for (std::int32_t from = y - 1; from >= 0; --from) {
        kesChip* chip = ChipAt(x, from);
        if (!chip) continue;
        chips_[GridIndex(x, y)] = chip;
        chips_[GridIndex(x, from)] = nullptr;
        // The chip's own cell has to change together with chips_, as RemoveChip looks a chip up by
        // its own coordinates.
        chip->MoveDown(y - from);
        Out_log("Move from:%i %i To:%i %i", x, from, x, y);
        break;
      }
    }
  for (std::int32_t x = 0; x < width_; ++x)
    for (std::int32_t y = height_ - 1; y >= 0; --y) {
      if (!takesChip(x, y)) continue;
      kesChip* chip = MakeChip(x, y);
      const math::vector2 target = CellCentre(x, y);
      // New chips of a column share this start, so lower targets take longer: with 78-pixel cells,
      // row 0 is 234 pixels away, about 0.66 seconds at 356 a second.
      chip->SetPosition(CellCentre(x, -kRefillRowsAbove));
      UpdateTN* mover = chip->GetOrCreateUpdater();
      mover->SetSpeed(kesChip::kFallSpeed);
      mover->MoveTo(target);
      if (digits_) chip->UpdateDigits();
      chip->Reveal();
    }
  stateTimer_ = fallTime_;
  matchState_ = MATCH_FALL;
}
