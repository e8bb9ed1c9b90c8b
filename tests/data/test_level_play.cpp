// The shipped levels as the game builds them against the level checker's
// reading of the same files: the same boards after the seeded shuffle, the
// same result of every turn, whether the shuffle makes it or a player's drag
// of any chip in any direction, and the checker's fewest moves, played
// through the game's own drags, win each puzzle and flip-flop level in
// exactly the moves its file states.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/Signal.h"
#include "framework/SignalManager.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "game/kesLevelFlipflop.h"
#include "game/kesLevelHolder.h"
#include "game/kesLevelPuzzle.h"
#include "gui/PaneObject.h"
#include "tests/data/DataSetFixture.h"
#include "tests/game/FrameMouse.h"
#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"

namespace {

using namespace datatest;

constexpr int kLevels = 40;
constexpr float kFrame = 1.0f / 60.0f;
// The checker's search gives up past this many boards; the shipped levels
// need far fewer.
constexpr std::uint64_t kBoardLimit = 20000000;

std::string LevelFile(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03i.xml", n);
  return name;
}

class ShippedLevels : public DataSet {
 protected:
  void SetUp() override {
    DataSet::SetUp();
    StartRenderer();
    LoadConfiguration();
    mouse = new gametest::FrameMouse();
    Singleton<Mouse>::Replace(mouse);
    SignalManager::Instance()->AddSignals(2);
    won.Connect(GetSignal(SIGNAL_LEVEL_WON), [this](SignalValue) { ++wins; });
    app->SetActive(true);
    if (IsGlobalPaused()) SetGlobalPause(false);
  }

  // The level of the file as the gameplay panel builds it, in a pane of
  // its own under the renderer's root.
  kesLevel* Load(int n) {
    PaneObject* pane = CreatePane(nullptr);
    auto* holder = new kesLevelHolder(pane);
    pane->SetCustomData(holder);
    EXPECT_TRUE(app->LoadDataFile(LevelFile(n).c_str(), holder));
    return holder->GetLevel();
  }

  // The checker's board of the file, built and shuffled.
  static levelcheck::Level Checked(int n) {
    levelcheck::Level level;
    EXPECT_TRUE(levelcheck::ReadLevel(LevelFile(n), level));
    EXPECT_EQ(level.problems, std::vector<std::string>{});
    levelcheck::Build(level);
    if (level.kind != levelcheck::Kind::kMatchThree) levelcheck::Shuffle(level);
    return level;
  }

  // Every cell alike: a chip or none, its value count, whether the player
  // may move it and, where the board is not drawn at random, its values.
  static void ExpectSameBoard(kesLevel* game, const levelcheck::Level& checked, bool values) {
    ASSERT_EQ(game->GetWidth(), checked.width);
    ASSERT_EQ(game->GetHeight(), checked.height);
    std::size_t next = 0;
    for (int y = 0; y < checked.height; ++y)
      for (int x = 0; x < checked.width; ++x) {
        SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
        const kesChip* chip = game->ChipAt(x, y);
        const levelcheck::Chip* c = next < checked.chips.size() && checked.chips[next].x == x &&
                                            checked.chips[next].y == y
                                        ? &checked.chips[next++]
                                        : nullptr;
        ASSERT_EQ(chip != nullptr, c != nullptr);
        if (!chip) continue;
        EXPECT_EQ(chip->GetCount(), c->count);
        EXPECT_EQ(chip->IsActive(), c->active);
        if (values) {
          EXPECT_EQ(chip->GetValues(), c->values);
        }
      }
    EXPECT_EQ(next, checked.chips.size());
  }

  // The first cell whose chip holds other values in the game than in the
  // checker; empty when the boards agree.
  static std::string Difference(kesLevel* game, const levelcheck::Level& checked) {
    for (const levelcheck::Chip& c : checked.chips) {
      const kesChip* chip = game->ChipAt(c.x, c.y);
      if (!chip || chip->GetValues() != c.values)
        return "cell " + std::to_string(c.x) + "," + std::to_string(c.y);
    }
    return "";
  }

  // One frame of the level with the mouse as the test left it.
  void Frame(kesLevel* level) {
    level->Update(kFrame);
    mouse->Update();
  }

  // A player's drag of the chip for a turn by the orient: pressed, moved
  // half a cell that way (the chip follows at 0.7 of it, past the point
  // where it runs on to the turn), let go, and settled.
  void Drag(kesLevel* level, kesChip* chip, int orient) {
    static const math::vector2 kWays[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    const math::vector2 at = chip->GetWorldPosition();
    mouse->position = at;
    mouse->down = true;
    Frame(level);
    mouse->position = at + kWays[orient] * (0.5f * level->GetCellSize().x);
    Frame(level);
    mouse->down = false;
    Frame(level);
    for (int i = 0; i < 600 && !level->GetSettling().empty(); ++i) Frame(level);
    EXPECT_TRUE(level->GetSettling().empty());
  }

  void TearDown() override {
    won.Disconnect();
    DataSet::TearDown();
  }

  gametest::FrameMouse* mouse = nullptr;
  SignalConnection won;
  int wins = 0;
};

TEST_F(ShippedLevels, TheGameBuildsEveryBoardAsTheCheckerDoesAndEveryTurnAgrees) {
  for (int n = 1; n <= kLevels; ++n) {
    SCOPED_TRACE(LevelFile(n));
    kesLevel* game = Load(n);
    ASSERT_NE(game, nullptr);
    levelcheck::Level checked = Checked(n);
    const bool flipflop = dynamic_cast<kesLevelFlipflop*>(game) != nullptr;
    const bool puzzle = !flipflop && dynamic_cast<kesLevelPuzzle*>(game) != nullptr;
    EXPECT_EQ(flipflop, checked.kind == levelcheck::Kind::kFlipflop);
    EXPECT_EQ(puzzle, checked.kind == levelcheck::Kind::kPuzzle);
    // Match-three boards are drawn at random: their values differ.
    const bool values = puzzle || flipflop;
    ExpectSameBoard(game, checked, values);
    if (!values) continue;
    // Each chip by each orient, one after another, with its card: the
    // boards stay alike all the way.
    for (std::size_t i = 0; i < checked.chips.size(); ++i)
      for (int o = 0; o < 4; ++o) {
        game->ChipAt(checked.chips[i].x, checked.chips[i].y)->RotateWithEffects(o);
        levelcheck::Turn(checked, static_cast<int>(i), o);
        ASSERT_EQ(Difference(game, checked), "") << "after chip " << i << " by orient " << o;
      }
    ExpectSameBoard(game, checked, true);
  }
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

// The player's drags are another road to a turn than the shuffle's: the
// chip runs its own animation to the end and its card's chips follow it
// frame by frame. Every chip dragged in every direction turns the board as
// the checker's move does; a chip the player may not move, or a vertical
// drag on a flip-flop board, turns nothing.
// On every board size a press on a chip's face takes that chip, and a press
// anywhere in its cell never takes a neighbour (on the smaller boards a
// square larger than the cell reached into the next cells up and left).
TEST_F(ShippedLevels, APressInAChipsCellTakesThatChipAndNoNeighbour) {
  std::vector<bool> sizeSeen(4, false);
  for (int n = 1; n <= kLevels; ++n) {
    kesLevel* level = Load(n);
    ASSERT_NE(level, nullptr);
    const float cell = level->GetCellSize().x;
    const int size = level->GetSizeIndex();
    ASSERT_GE(size, 0);
    ASSERT_LT(size, 4);
    if (sizeSeen[size]) continue;
    sizeSeen[size] = true;
    SCOPED_TRACE(LevelFile(n) + ", cells of " + std::to_string(static_cast<int>(cell)));
    const float face = 25.0f, edge = 0.5f * cell - 1.0f;
    int taken = 0;
    for (int y = 0; y < level->GetHeight(); ++y)
      for (int x = 0; x < level->GetWidth(); ++x) {
        kesChip* chip = level->ChipAt(x, y);
        if (!chip || !chip->IsActive()) continue;
        const math::vector2 at = chip->GetWorldPosition();
        for (int corner = 0; corner < 4; ++corner) {
          const math::vector2 way(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f);
          for (const float reach : {face, edge}) {
            mouse->position = at + way * reach;
            mouse->down = true;
            Frame(level);
            const kesChip* pressed = level->GetPressedChip();
            mouse->down = false;
            Frame(level);
            if (reach == face) {
              EXPECT_EQ(pressed, chip) << "the face of " << x << "," << y << ", corner " << corner;
              ++taken;
            } else {
              EXPECT_TRUE(pressed == chip || pressed == nullptr)
                  << "the cell of " << x << "," << y << ", corner " << corner << " took another chip";
            }
          }
        }
      }
    EXPECT_GT(taken, 0);
  }
  EXPECT_EQ(sizeSeen, std::vector<bool>(4, true)) << "the shipped levels use every board size";
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(ShippedLevels, EveryDragOfEveryChipTurnsTheBoardAsTheCheckersMoveDoes) {
  int drags = 0;
  for (int n = 1; n <= kLevels; ++n) {
    SCOPED_TRACE(LevelFile(n));
    levelcheck::Level checked = Checked(n);
    if (checked.kind == levelcheck::Kind::kMatchThree) continue;
    const std::vector<int> orients = levelcheck::PlayerOrients(checked);
    kesLevel* level = Load(n);
    ASSERT_NE(level, nullptr);
    for (std::size_t i = 0; i < checked.chips.size(); ++i)
      for (int o = 0; o < 4; ++o) {
        // A solved board takes no more input: the level starts again.
        if (level->GetWinCountdown() != kesLevel::kWinCountdownOff) {
          level = Load(n);
          ASSERT_NE(level, nullptr);
          checked = Checked(n);
        }
        const levelcheck::Chip& c = checked.chips[i];
        Drag(level, level->ChipAt(c.x, c.y), o);
        const bool turns =
            c.active && std::find(orients.begin(), orients.end(), o) != orients.end();
        if (turns) levelcheck::Turn(checked, static_cast<int>(i), o);
        ASSERT_EQ(Difference(level, checked), "")
            << "after the chip at " << c.x << "," << c.y << " dragged by orient " << o
            << (turns ? "" : ", which turns nothing");
        ++drags;
      }
  }
  EXPECT_GT(drags, 1000);
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(ShippedLevels, TheFewestMovesPlayedByDragsWinEachPuzzleInItsStatedCount) {
  int played = 0;
  for (int n = 1; n <= kLevels; ++n) {
    SCOPED_TRACE(LevelFile(n));
    levelcheck::Level checked = Checked(n);
    if (checked.kind == levelcheck::Kind::kMatchThree) continue;
    const levelcheck::Solution s = levelcheck::Solve(checked, kBoardLimit);
    ASSERT_TRUE(s.solved);
    EXPECT_GT(s.moves, 0) << "the shuffle leaves the board solved";
    // The file states the fewest moves, not a bound above them: the counts
    // are how the levels rise in difficulty.
    EXPECT_EQ(s.moves, checked.statedMoves);
    ASSERT_EQ(s.path.size(), static_cast<std::size_t>(s.moves));

    kesLevel* level = Load(n);
    ASSERT_NE(level, nullptr);
    if (checked.kind == levelcheck::Kind::kFlipflop) {
      // Up and down drags turn nothing on a flip-flop board.
      const levelcheck::Chip& c = checked.chips[static_cast<std::size_t>(s.path[0].chip)];
      Drag(level, level->ChipAt(c.x, c.y), 1);
      Drag(level, level->ChipAt(c.x, c.y), 3);
      ExpectSameBoard(level, checked, true);
    }
    for (std::size_t m = 0; m < s.path.size(); ++m) {
      EXPECT_EQ(level->GetWinCountdown(), kesLevel::kWinCountdownOff) << "won after " << m;
      const levelcheck::Chip& c = checked.chips[static_cast<std::size_t>(s.path[m].chip)];
      Drag(level, level->ChipAt(c.x, c.y), s.path[m].orient);
      levelcheck::Turn(checked, s.path[m].chip, s.path[m].orient);
      ASSERT_EQ(Difference(level, checked), "") << "after move " << m;
    }
    for (int y = 0; y < level->GetHeight(); ++y)
      for (int x = 0; x < level->GetWidth(); ++x)
        if (const kesChip* chip = level->ChipAt(x, y)) {
          EXPECT_EQ(chip->GetValue(), 0);
        }
    EXPECT_EQ(level->GetWinCountdown(), kesLevelPuzzle::kWinDelay);
    // Input waits out the countdown, then the level is won.
    const int before = wins;
    for (int i = 0; i < 200 && wins == before; ++i) Frame(level);
    EXPECT_EQ(wins, before + 1);
    ++played;
  }
  EXPECT_EQ(played, 37);
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

}  // namespace
