// Puzzle and flip-flop levels: the seeded shuffle and its bags, the win
// test, the flip-flop's own permutations and its horizontal-only drags.
#include <gtest/gtest.h>

#include "game/kesChip.h"
#include "game/kesLevelFlipflop.h"
#include "game/kesLevelPuzzle.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelFiles.h"

namespace {

using gametest::GameFixture;
using gametest::LevelOf;
using gametest::SolvedPuzzle;

// Chips of two values whose orient `swapping` exchanges them; the others
// have no permutation.
std::string SwapPolicy(int swapping) {
  return "<Policy val=\"" + std::to_string(swapping) +
         "\" num=\"2\"><Act id=\"1\"/><Act id=\"0\"/></Policy>";
}

int CountOf(const std::vector<int>& values, int v) {
  int n = 0;
  for (int each : values) n += each == v;
  return n;
}

class Puzzles : public GameFixture {
 protected:
  void Release(kesLevel* level, kesChip* chip) {
    mouse->position = At(chip);
    mouse->down = true;
    Frame(level);
    mouse->down = false;
    Frame(level);
  }
};

}  // namespace

TEST_F(Puzzles, WithoutTurnsTheBoardIsSolvedAndTheFirstReleaseWins) {
  kesLevel* level = LoadLevel(SolvedPuzzle({"555", "535"}));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(gametest::GameFixture::Values(level), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(level->ChipAt(1, 1)->GetValues(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(level->ChipAt(2, 1)->IsRevealed());
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), kesLevel::kWinCountdownOff);
  Release(level, level->ChipAt(2, 1));
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), 1.5f);
  // Solved again after more settles: the countdown starts once.
  level->SetWinCountdown(1.0f);
  level->ChipAt(0, 0)->QueueSettle();
  level->CheckWin();
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), 1.0f);
}

TEST_F(Puzzles, AChipThatShowsAHundredKeepsTheLevelFromBeingWon) {
  kesLevel* level = LoadLevel(SolvedPuzzle({"505"}));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->ChipAt(1, 0)->GetValue(), kesLevel::kSpecialValue);
  Release(level, level->ChipAt(0, 0));
  EXPECT_FLOAT_EQ(level->GetWinCountdown(), kesLevel::kWinCountdownOff);
}

TEST_F(Puzzles, TheSameFileGivesTheSameBoard) {
  const std::string file =
      LevelOf("PUZZLE", {"5555", "5555"},
              "<Seed val=\"1234\" seed_turns=\"7\" orients=\"0123\"/>" + gametest::ShiftPolicies());
  kesLevel* first = LoadLevel(file);
  ASSERT_NE(first, nullptr);
  std::vector<std::vector<int>> boards;
  for (int run = 0; run < 2; ++run) {
    kesLevel* level = run == 0 ? first : LoadLevel(file);
    std::vector<int> all;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        for (int v : level->ChipAt(x, y)->GetValues()) all.push_back(v);
    boards.push_back(all);
  }
  EXPECT_EQ(boards[0], boards[1]);
  // And it is scrambled: seven turns of at least one step each.
  EXPECT_NE(gametest::GameFixture::Values(first), std::vector<int>(8, 0));

  // One seeded turn of one chip: one chip alone leaves 0.
  kesLevel* one = LoadLevel(LevelOf(
      "PUZZLE", {"5555"}, "<Seed val=\"1234\" seed_turns=\"1\"/>" + gametest::ShiftPolicies()));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(CountOf(gametest::GameFixture::Values(one), 0), 3);
}

// The draws of each turn come in the order orient, chip, number of turns,
// each as (Next >> 16) mod the bag's size, and a one-value chip draws no
// number. Seed 1234 starts 1102137179, 1033531378, 1277950083: orient bag
// entry 1, chip bag entry 2, 4 turns. With the shift policies a chip's first
// value is the sum of (orient + 1) over its turns, mod 5.
TEST_F(Puzzles, TheShufflesDrawsComeInTheirFixedOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int turns;
    std::vector<int> values;
  } cases[] = {
      {"one turn", {"5555"}, 1, {0, 0, 3, 0}},
      // Turns 2 and 3 draw from what the bags have left; turns 5 and 6 from
      // refilled bags.
      {"six turns", {"5555"}, 6, {0, 4, 3, 1}},
      {"a one-value chip draws no number", {"5155"}, 6, {3, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kesLevel* level = LoadLevel(LevelOf("PUZZLE", c.rows,
                                        "<Seed val=\"1234\" seed_turns=\"" +
                                            std::to_string(c.turns) + "\" orients=\"0123\"/>" +
                                            gametest::ShiftPolicies()));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Values(level), c.values);
  }
}

TEST_F(Puzzles, EveryChipAndEveryOrientIsDrawnOnceBeforeAnyTwice) {
  // Each draw swaps its chip: after as many turns as chips, all show 1.
  for (int seed : {1, 2, 3, 1234, 99991}) {
    SCOPED_TRACE(seed);
    kesLevel* level = LoadLevel(LevelOf("PUZZLE", {"2222", "2222"},
                                        "<Seed val=\"" + std::to_string(seed) +
                                            "\" seed_turns=\"8\" orients=\"0\"/>" + SwapPolicy(0)));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Values(level), std::vector<int>(8, 1));
    // Four turns over the four orients: only one was orient 2.
    kesLevel* orients =
        LoadLevel(LevelOf("PUZZLE", {"2222"},
                          "<Seed val=\"" + std::to_string(seed) +
                              "\" seed_turns=\"4\" orients=\"0123\"/>" + SwapPolicy(2)));
    ASSERT_NE(orients, nullptr);
    EXPECT_EQ(CountOf(Values(orients), 1), 1);
  }
}

TEST_F(Puzzles, NothingToDrawFromLeavesTheBoardUnshuffled) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"no orient",
       LevelOf("PUZZLE", {"55"},
               "<Seed val=\"5\" seed_turns=\"9\" orients=\"x\"/>" + gametest::ShiftPolicies())},
      {"no active chip",
       "<Level type=\"PUZZLE\" x=\"2\" y=\"1\" num=\"5\"><Array><Row val=\"55\"/></Array>"
       "<Seed val=\"5\" seed_turns=\"9\"/>" +
           gametest::ShiftPolicies() + "</Level>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kesLevel* level = LoadLevel(c.file);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Values(level), (std::vector<int>{0, 0}));
    EXPECT_TRUE(level->ChipAt(0, 0)->IsRevealed());
  }
}

TEST_F(Puzzles, AFlipflopChipShiftsItsListOnePlaceEitherWay) {
  struct Case {
    const char* what;
    float frame;
    std::vector<int> values;
  } cases[] = {{"right", 15.0f, {1, 2, 3, 0}}, {"left", 4.0f, {3, 0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kesLevel* level = LoadLevel(
        "<Level type=\"FLIPFLOP\" x=\"1\" y=\"1\" num=\"4\"><Array><Row val=\"4\"/></Array>"
        "<Activity><Row val=\"#\"/></Activity><Seed seed_turns=\"0\"/>"
        "<Policy val=\"0\" num=\"4\"><Act id=\"3\"/></Policy></Level>");
    ASSERT_NE(dynamic_cast<kesLevelFlipflop*>(level), nullptr);
    kesChip* chip = level->ChipAt(0, 0);
    chip->Drag(1, (c.frame - 10.0f) * 78.0f / 20.0f, true);
    SettleFully(chip);
    EXPECT_EQ(chip->GetValues(), c.values);
    // Up and down leave the list as it is.
    chip->Rotate(1);
    chip->Rotate(3);
    EXPECT_EQ(chip->GetValues(), c.values);
  }
  // A vertical drag never starts.
  kesLevel* level = LoadLevel(
      "<Level type=\"FLIPFLOP\" x=\"1\" y=\"1\" num=\"12\"><Array><Row val=\"4\"/>"
      "</Array><Activity><Row val=\"#\"/></Activity><Seed seed_turns=\"0\"/></Level>");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetPolicies().size(), 12u);
  EXPECT_EQ(level->GetPolicies()[11][0].size(), 12u);
  kesChip* chip = level->ChipAt(0, 0);
  mouse->position = At(chip);
  mouse->down = true;
  Frame(level);
  mouse->position = At(chip) + math::vector2(1.0f, 30.0f);
  Frame(level);
  EXPECT_EQ(level->GetDragAxis(), 0);
  EXPECT_FLOAT_EQ(chip->GetFrame(), 10.0f);
  mouse->position = At(chip) + math::vector2(40.0f, 30.0f);
  Frame(level);
  EXPECT_EQ(level->GetDragAxis(), 1);
}

TEST_F(Puzzles, AnOversizedShuffleIsCut) {
  kesLevel* level = LoadLevel(LevelOf("PUZZLE", {"2"},
                                      "<Seed val=\"3\" seed_turns=\"2000000000\" "
                                      "time_turns=\"2000000000\"/>" +
                                          SwapPolicy(0)));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(testenv::ReadLines(logPath).back(), "Shuffle cut:4000000000 turns to 1000000");
  // An even number of swaps of the one chip.
  EXPECT_EQ(level->ChipAt(0, 0)->GetValue(), 0);
}
