// The level base: the press and the drag axis, settling, the match-three
// runs with their flash, fall and refill, the win countdown and signal 20,
// and the help and digits switches.
#include <gtest/gtest.h>

#include <memory>

#include "framework/SignalManager.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelFiles.h"

namespace {

using gametest::GameFixture;
using gametest::SolvedPuzzle;
using Lines = std::vector<std::string>;

// A match-three board whose first values are given, cell by cell; chips
// that come in later draw theirs as the game does.
class FixedLevel : public kesLevel {
 public:
  FixedLevel(PaneObject* pane, std::vector<std::vector<int>> firsts)
      : kesLevel(pane), firsts_(std::move(firsts)) {}
  const std::int32_t* MakeDigits(std::int32_t x, std::int32_t y, std::int32_t* count) override {
    if (built) return kesLevel::MakeDigits(x, y, count);
    *count = GetCellCode(x, y) & CELL_COUNT;
    for (int i = 0; i < *count; ++i) valuesBuffer_[i] = i == 0 ? firsts_[y][x] : 0;
    return valuesBuffer_.data();
  }
  bool built = false;

 private:
  std::vector<std::vector<int>> firsts_;
};

class Levels : public GameFixture {
 protected:
  // A match-three board of count-9 active chips (codes may be given) with
  // the first values given; the refill draws from the seed.
  FixedLevel* MatchThree(const std::vector<std::vector<int>>& firsts,
                         std::vector<std::int32_t> codes = {}) {
    pane = CreatePane(nullptr);
    auto* level = new FixedLevel(pane, firsts);
    pane->SetCustomData(level);
    const int w = static_cast<int>(firsts[0].size()), h = static_cast<int>(firsts.size());
    if (codes.empty()) codes.assign(static_cast<std::size_t>(w * h), 9 | kesLevel::CELL_ACTIVE);
    level->SetBoard(w, h, codes);
    level->SetPolicies(PolicyTable(kesLevel::kPolicySizes));
    level->GetRandom().Seed(77);
    level->Build(false, false);
    level->built = true;
    return level;
  }
  // Press and release without moving: the chip settles at once.
  void Click(kesLevel* level, kesChip* chip) {
    mouse->position = At(chip);
    mouse->down = true;
    Frame(level);
    mouse->down = false;
    Frame(level);
  }
  // Presses over the chip and moves the pointer by the offset, a frame each;
  // the button stays down.
  void Hold(kesLevel* level, kesChip* chip, const math::vector2& by) {
    mouse->position = At(chip);
    mouse->down = true;
    Frame(level);
    mouse->position = At(chip) + by;
    Frame(level);
  }
  std::vector<int> Groups(const kesLevel* level) {
    std::vector<int> g;
    for (int y = 0; y < level->GetHeight(); ++y)
      for (int x = 0; x < level->GetWidth(); ++x)
        g.push_back(level->ChipAt(x, y)->GetGroup() >= 0 ? 1 : 0);
    return g;
  }
  std::vector<std::string> MoveLines() {
    std::vector<std::string> moves;
    for (const std::string& line : testenv::ReadLines(logPath))
      if (line.rfind("Move from:", 0) == 0) moves.push_back(line);
    return moves;
  }
};

}  // namespace

TEST_F(Levels, TheDragAxisIsChosenOnTheWholeMovementSinceThePress) {
  struct Case {
    int dx, dy;
    int axis;
    float frame;  // of the pressed chip after the move
  } cases[] = {{5, 3, 0, 10.0f},
               {6, 3, 1, 10.0f + 0.7f * 6 * 20 / 78},
               {3, 6, 2, 10.0f + 0.7f * 6 * 20 / 78},
               {-6, 3, 1, 10.0f - 0.7f * 6 * 20 / 78},
               {3, -5, 0, 10.0f},
               {0, 0, 0, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    kesLevel* level = LoadLevel(SolvedPuzzle({"555", "555", "555"}));
    ASSERT_NE(level, nullptr);
    kesChip* chip = level->ChipAt(1, 1);
    mouse->position = At(chip);
    mouse->down = true;
    Frame(level);
    ASSERT_EQ(level->GetPressedChip(), chip);
    // In two steps: the first never reaches a choice on its own.
    mouse->position = At(chip) + math::vector2(c.dx / 2, c.dy / 2);
    Frame(level);
    mouse->position = At(chip) + math::vector2(static_cast<float>(c.dx), static_cast<float>(c.dy));
    Frame(level);
    EXPECT_EQ(level->GetDragAxis(), c.axis);
    EXPECT_NEAR(chip->GetFrame(), c.frame, 1e-4);
    mouse->down = false;
    Frame(level);
    EXPECT_EQ(level->GetPressedChip(), nullptr);
    EXPECT_EQ(level->GetDragAxis(), 0);
    delete pane;
  }
}

TEST_F(Levels, APressHitsOnlyActiveChipsAndNothingElse) {
  kesLevel* level =
      LoadLevel(gametest::LevelOf("PUZZLE", {"55"}, "<Activity><Row val=\".#\"/></Activity>"));
  ASSERT_NE(level, nullptr);
  mouse->position = At(level->ChipAt(0, 0));
  mouse->down = true;
  Frame(level);
  EXPECT_EQ(level->GetPressedChip(), nullptr);
  mouse->down = false;
  Frame(level);
  mouse->position = At(level->ChipAt(1, 0)) + math::vector2(33.0f, -33.0f);
  mouse->down = true;
  Frame(level);
  EXPECT_EQ(level->GetPressedChip(), level->ChipAt(1, 0));
  mouse->down = false;
  Frame(level);
  mouse->position = math::vector2(5.0f, 5.0f);
  mouse->down = true;
  Frame(level);
  EXPECT_EQ(level->GetPressedChip(), nullptr);
}

TEST_F(Levels, ThreeInAColumnMatchWithoutTheChipBesideTheMiddle) {
  FixedLevel* level = MatchThree({{1, 5, 2, 3}, {2, 5, 5, 4}, {3, 5, 1, 2}});
  Click(level, level->ChipAt(0, 0));
  EXPECT_EQ(level->GetMatchState(), kesLevel::MATCH_FLASH);
  EXPECT_EQ(Groups(level), (std::vector<int>{0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(level->ChipAt(1, 0)->GetGroup(), level->ChipAt(1, 2)->GetGroup());
  EXPECT_EQ(level->ChipAt(1, 1)->GetMainNode()->GetColor(), kesLevel::kFlashColour);
  EXPECT_EQ(level->ChipAt(2, 1)->GetMainNode()->GetColor(), 0xFFFFFFFFu);
}

TEST_F(Levels, ARunOfFiveVanishesTogetherAndTheRowAboveFalls) {
  FixedLevel* level = MatchThree({{1, 2, 3, 4, 1}, {7, 7, 7, 7, 7}, {2, 3, 4, 1, 2}});
  std::vector<kesChip*> above;
  for (int x = 0; x < 5; ++x) above.push_back(level->ChipAt(x, 0));
  Click(level, level->ChipAt(0, 2));
  EXPECT_EQ(Groups(level), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  // The flash lasts 0.45 s of frames, then everything happens in one frame.
  int frames = 0;
  while (level->GetMatchState() == kesLevel::MATCH_FLASH && frames < 100) {
    Frame(level, 0.05f);
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(level->GetMatchState(), kesLevel::MATCH_FALL);
  EXPECT_EQ(MoveLines(),
            (Lines{"Move from:0 0 To:0 1", "Move from:1 0 To:1 1", "Move from:2 0 To:2 1",
                   "Move from:3 0 To:3 1", "Move from:4 0 To:4 1"}));
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(level->ChipAt(x, 1), above[x]);
    EXPECT_EQ(above[x]->GetBoardY(), 1);
    ASSERT_NE(level->ChipAt(x, 0), nullptr);
    EXPECT_TRUE(level->ChipAt(x, 0)->IsRevealed());
    // New chips come in from three rows above the board.
    EXPECT_FLOAT_EQ(level->ChipAt(x, 0)->GetPosition().y, level->GetOrigin().y - 3 * 78 + 39);
  }
  // The same seed draws the same new chips.
  const std::vector<int> drawn = Values(level);
  delete pane;
  FixedLevel* again = MatchThree({{1, 2, 3, 4, 1}, {7, 7, 7, 7, 7}, {2, 3, 4, 1, 2}});
  Click(again, again->ChipAt(0, 2));
  while (again->GetMatchState() == kesLevel::MATCH_FLASH) Frame(again, 0.05f);
  EXPECT_EQ(Values(again), drawn);
}

// Input waits while a run flashes and the chips fall; a chip let go in that
// time is let go once input returns, and settles.
TEST_F(Levels, AChipLetGoWhileTheBoardClearsSettlesWhenInputReturns) {
  FixedLevel* level = MatchThree({{1, 1, 1}, {2, 3, 4}});
  kesChip* first = level->ChipAt(0, 1);
  kesChip* held = level->ChipAt(2, 1);
  // The first chip is dragged a little and let go: it takes some frames to
  // settle back, and its settling finds the run of 1s.
  Hold(level, first, math::vector2(20.0f, 0.0f));
  mouse->down = false;
  Frame(level);
  ASSERT_EQ(level->GetSettling().size(), 1u);
  // The other is taken and dragged before that.
  Hold(level, held, math::vector2(20.0f, 0.0f));
  ASSERT_EQ(level->GetPressedChip(), held);
  const float dragged = held->GetFrame();
  ASSERT_GT(dragged, 10.0f);
  int frames = 0;
  while (level->GetMatchState() == kesLevel::MATCH_INPUT && frames++ < 100) Frame(level);
  ASSERT_EQ(level->GetMatchState(), kesLevel::MATCH_FLASH);
  mouse->down = false;
  Frame(level);
  EXPECT_FLOAT_EQ(held->GetFrame(), dragged);
  frames = 0;
  while (level->GetMatchState() != kesLevel::MATCH_INPUT && frames++ < 1000) Frame(level);
  for (int i = 0; i < 60; ++i) Frame(level);
  EXPECT_EQ(level->GetPressedChip(), nullptr);
  EXPECT_FLOAT_EQ(held->GetFrame(), 10.0f);
  EXPECT_EQ(held->GetSettleState(), kesChip::SETTLE_REST);
}

TEST_F(Levels, ChipsFallPastCellsWithoutChipsAndNeverIntoThem) {
  // One column: a special chip (code 0), a 9, three 4s, a cell without a
  // chip at the bottom.
  const std::int32_t active9 = 9 | kesLevel::CELL_ACTIVE;
  FixedLevel* level = MatchThree({{0}, {9}, {4}, {4}, {4}, {0}},
                                 {0, active9, active9, active9, active9, kesLevel::CELL_NO_CHIP});
  EXPECT_EQ(level->ChipAt(0, 0)->GetValue(), kesLevel::kSpecialValue);
  level->ChipAt(0, 1)->QueueSettle();
  Frame(level);
  while (level->GetMatchState() == kesLevel::MATCH_FLASH) Frame(level, 0.05f);
  EXPECT_EQ(MoveLines(), (Lines{"Move from:0 1 To:0 4", "Move from:0 0 To:0 3"}));
  EXPECT_EQ(level->ChipAt(0, 5), nullptr);
  EXPECT_EQ(level->ChipAt(0, 4)->GetValue(), 9);
  EXPECT_EQ(level->ChipAt(0, 3)->GetValue(), kesLevel::kSpecialValue);
  EXPECT_NE(level->ChipAt(0, 2), nullptr);
  EXPECT_NE(level->ChipAt(0, 1), nullptr);
  // A cell of code 0 had its one chip; it gets no other.
  EXPECT_EQ(level->ChipAt(0, 0), nullptr);
}

TEST_F(Levels, TheWinCountdownHoldsInputThenSignalsEveryFrame) {
  kesLevel* level = LoadLevel(SolvedPuzzle({"55"}));
  ASSERT_NE(level, nullptr);
  std::vector<int> won;
  SignalConnection listener;
  listener.Connect(GetSignal(SIGNAL_LEVEL_WON),
                   [&](SignalValue v) { won.push_back(static_cast<int>(v)); });
  Click(level, level->ChipAt(0, 0));
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), 1.5f);
  // 0.25 s frames add up to the delay exactly; the level is still won.
  for (int i = 0; i < 6; ++i) {
    mouse->position = At(level->ChipAt(1, 0));
    mouse->down = i == 2;
    EXPECT_FALSE(Frame(level, 0.25f));
    EXPECT_EQ(level->GetPressedChip(), nullptr);
  }
  EXPECT_EQ(won, std::vector<int>{});
  EXPECT_FALSE(Frame(level, 0.25f));
  EXPECT_FALSE(Frame(level, 0.25f));
  EXPECT_EQ(won, (std::vector<int>{100, 100}));
  // Paused, nothing happens.
  SetGlobalPause(true);
  EXPECT_FALSE(Frame(level, 0.25f));
  EXPECT_EQ(won.size(), 2u);
  SetGlobalPause(false);
}

TEST_F(Levels, HelpAndDigitsRefreshTheChipsOnlyWhenTheyChange) {
  kesLevel* level = LoadLevel(SolvedPuzzle({"55"}, "", "help=\"false\""));
  ASSERT_NE(level, nullptr);
  kesChip* chip = level->ChipAt(0, 0);
  level->SetHelp(true);
  EXPECT_EQ(Shown(chip->GetHintNode(0)), "1_h0");
  // A turn the hints were not told of: a second SetHelp (true) does not
  // refresh them.
  chip->Rotate(0);
  level->SetHelp(true);
  EXPECT_EQ(Shown(chip->GetHintNode(0)), "1_h0");
  level->SetHelp(false);
  level->SetHelp(true);
  EXPECT_EQ(Shown(chip->GetHintNode(0)), "2_h0");

  EXPECT_EQ(chip->GetBackgroundNode()->GetTextSprite(), nullptr);
  level->SetDigits(true);
  ASSERT_NE(chip->GetBackgroundNode()->GetTextSprite(), nullptr);
  level->SetDigits(false);
  EXPECT_TRUE(level->IsHelp());
  EXPECT_FALSE(level->IsDigits());
}

TEST_F(Levels, SizeIndicesAndTheBoardsCorner) {
  struct Case {
    int index;
    float cell;
    int kept;
  } cases[] = {{0, 78, 0}, {1, 70, 1}, {2, 62, 2}, {3, 54, 3}, {4, 78, 0}, {-1, 78, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    pane = CreatePane(nullptr);
    kesLevel level(pane);
    level.SetSizeIndex(c.index);
    EXPECT_FLOAT_EQ(level.GetCellSize().x, c.cell);
    EXPECT_EQ(level.GetSizeIndex(), c.kept);
    delete pane;
  }
  kesLevel* level =
      LoadLevel(SolvedPuzzle({"555"}, "<Position x=\"100.9\" y=\"50\"/>", "size=\"1\""));
  ASSERT_NE(level, nullptr);
  // The centre less half the board, cut toward zero.
  EXPECT_EQ(level->GetOrigin(), math::vector2(-4.0f, 15.0f));
  EXPECT_EQ(level->ChipAt(1, 0)->GetPosition(), math::vector2(101.0f, 50.0f));
  EXPECT_EQ(Shown(level->ChipAt(1, 0)->GetBackgroundNode()), "back_chip1");
}

TEST_F(Levels, AMatchThreeBoardOfSingleValuesIsBuiltAndShown) {
  // Every chip has only the value 0, which its left neighbour already
  // shows: the redraw gives up and keeps its last draw.
  kesLevel* level = LoadLevel(gametest::LevelOf(
      "", {"111", "121"}, "<Policy val=\"0\" num=\"2\"><Act id=\"1\"/><Act id=\"0\"/></Policy>"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Values(level)[0], 0);
  EXPECT_EQ(Values(level)[2], 0);
  // The base kind shows its chips at once, so a turn shows its new value.
  kesChip* chip = level->ChipAt(1, 1);
  EXPECT_TRUE(chip->IsRevealed());
  const int after = chip->GetValues()[1];
  chip->Drag(1, 40.0f, true);
  EXPECT_EQ(chip->GetValue(), after);
  EXPECT_EQ(Shown(chip->GetMainNode()), std::to_string(chip->GetValue()) + "_hor");
}
