// The level checker on its own: its search from both ends, or from the
// shuffled board alone when turns cannot be walked back, finds as few moves
// as a plain breadth-first walk over the boards does, and its moves solve
// the board; a file it cannot stand for is reported, not read past.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"

namespace {

using namespace levelcheck;

using Board = std::vector<std::vector<int>>;

Board BoardOf(const Level& level) {
  Board b;
  for (const Chip& c : level.chips) b.push_back(c.values);
  return b;
}

bool Solved(const Board& b) {
  return std::all_of(b.begin(), b.end(), [](const std::vector<int>& v) { return v[0] == 0; });
}

Board Moved(Level& level, const Board& from, const Move& m) {
  for (std::size_t i = 0; i < from.size(); ++i) level.chips[i].values = from[i];
  Turn(level, m.chip, m.orient);
  return BoardOf(level);
}

std::vector<Move> PlayerMoves(const Level& level) {
  std::vector<Move> out;
  for (std::size_t c = 0; c < level.chips.size(); ++c)
    if (level.chips[c].active)
      for (int o : PlayerOrients(level)) out.push_back(Move{static_cast<int>(c), o});
  return out;
}

// The fewest moves from the level's board to a solved one, walking every
// board; -1 when none is reached.
int Walk(Level level) {
  const std::vector<Move> moves = PlayerMoves(level);
  std::map<Board, int> depth{{BoardOf(level), 0}};
  std::deque<Board> queue{BoardOf(level)};
  while (!queue.empty()) {
    const Board b = queue.front();
    queue.pop_front();
    if (Solved(b)) return depth[b];
    for (const Move& m : moves) {
      Board next = Moved(level, b, m);
      if (depth.emplace(next, depth[b] + 1).second) queue.push_back(std::move(next));
    }
  }
  return -1;
}

// A small board of chips of one to three values, some of them fixed, with
// permutations that are one to one or not (an entry twice, or past the
// list), a card around each chip and a few random turns from the solved
// board.
Level RandomLevel(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Level level;
  level.kind = pick(3) == 0 ? Kind::kFlipflop : Kind::kPuzzle;
  level.width = 1 + pick(3);
  level.height = 1 + pick(2);
  level.num = 3;
  for (int i = 0; i < level.width * level.height; ++i) {
    int code = pick(6) == 0 ? 0x10 : 1 + pick(3);
    if (pick(5) != 0) code |= 0x20;
    level.cells.push_back(code);
  }
  const bool bijective = pick(2) == 0;
  for (int count = 1; count <= 3; ++count)
    for (int o = 0; o < 4; ++o) {
      if (pick(5) == 0) continue;  // no permutation for this orient
      std::vector<int> p = {0, 1, 2};
      for (int k = count - 1; k > 0; --k)
        std::swap(p[static_cast<std::size_t>(k)], p[static_cast<std::size_t>(pick(k + 1))]);
      if (!bijective) p[static_cast<std::size_t>(pick(count))] = pick(4);
      level.policies[static_cast<std::size_t>(count - 1)][static_cast<std::size_t>(o)] = p;
    }
  if (pick(3) != 0) {
    level.cardWidth = level.cardHeight = 3;
    for (auto& table : level.cards) {
      table.assign(9, -1);
      for (int& entry : table) entry = pick(3) == 0 ? pick(4) : -1;
      table[4] = -2;
    }
  }
  Build(level);
  const std::vector<Move> moves = PlayerMoves(level);
  for (int k = pick(12); k > 0 && !moves.empty(); --k) {
    const Move& m = moves[static_cast<std::size_t>(pick(static_cast<int>(moves.size())))];
    Turn(level, m.chip, m.orient);
  }
  return level;
}

TEST(LevelChecker, TheSearchFindsAsFewMovesAsAWalkOverEveryBoardAndTheyWin) {
  std::mt19937 random(20261219);
  int solved = 0, unsolvable = 0, longest = 0;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    Level level = RandomLevel(random);
    const int fewest = Walk(level);
    const Solution s = Solve(level, 1000000);
    ASSERT_FALSE(s.tooLarge);
    ASSERT_EQ(s.solved, fewest >= 0);
    if (!s.solved) {
      EXPECT_TRUE(s.exhausted);
      ++unsolvable;
      continue;
    }
    ASSERT_EQ(s.moves, fewest);
    ASSERT_EQ(s.path.size(), static_cast<std::size_t>(fewest));
    Board b = BoardOf(level);
    for (const Move& m : s.path) {
      ASSERT_TRUE(level.chips[static_cast<std::size_t>(m.chip)].active);
      b = Moved(level, b, m);
    }
    EXPECT_TRUE(Solved(b));
    ++solved;
    longest = std::max(longest, fewest);
  }
  // Both outcomes, and searches longer than a move or two, came up.
  EXPECT_GT(solved, 200);
  EXPECT_GT(unsolvable, 5);
  EXPECT_GE(longest, 4);
}

TEST(LevelChecker, CardsOfDifferentSizesAreReportedAndNotReadPast) {
  const std::string path = testenv::MakeTempDir("levelcheck") + "/level.xml";
  // The pivot's table is one cell; the three after it, of nine, set the
  // size every table is read by.
  ASSERT_TRUE(testenv::WriteFile(path, R"(<Level type="PUZZLE" x="3" y="3" num="2">
  <Seed val="1" seed_turns="2"/>
  <Array><Row val="222"/><Row val="222"/><Row val="222"/></Array>
  <Activity><Row val="###"/><Row val="###"/><Row val="###"/></Activity>
  <Card val="0" x="1" y="1"><Row val="X"/></Card>
  <Card val="1" x="3" y="3"><Row val="111"/><Row val="1X1"/><Row val="111"/></Card>
  <Card val="2" x="3" y="3"><Row val="222"/><Row val="2X2"/><Row val="222"/></Card>
  <Card val="3" x="3" y="3"><Row val="333"/><Row val="3X3"/><Row val="333"/></Card>
  <Policy val="0" num="2"><Act id="1"/><Act id="0"/></Policy>
</Level>)"));
  Level level;
  ASSERT_TRUE(ReadLevel(path, level));
  EXPECT_EQ(level.problems, std::vector<std::string>{"Cards of different sizes"});
  Build(level);
  ASSERT_EQ(level.chips.size(), 9u);
  for (int o = 0; o < 4; ++o) Turn(level, 4, o);
}

TEST(LevelChecker, CountsPastThePolicyTableGiveChipsWithoutAPermutation) {
  // The two Arrays' digits are or-ed: 8 | 5 is a chip of 13 values, past the
  // ten sizes a Policy may have.
  const std::string path = testenv::MakeTempDir("levelcheck") + "/level.xml";
  ASSERT_TRUE(testenv::WriteFile(path, R"(<Level type="PUZZLE" x="2" y="1" num="5">
  <Array><Row val="82"/></Array>
  <Array><Row val="50"/></Array>
  <Policy val="0" num="2"><Act id="1"/><Act id="0"/></Policy>
</Level>)"));
  Level level;
  ASSERT_TRUE(ReadLevel(path, level));
  Build(level);
  ASSERT_EQ(level.chips.size(), 2u);
  EXPECT_EQ(level.chips[0].count, 13);
  for (const std::vector<int>& perm : level.chips[0].perms) EXPECT_TRUE(perm.empty());
  EXPECT_EQ(level.chips[1].count, 2);
  // A permutation is as long as the level's num.
  EXPECT_EQ(level.chips[1].perms[0], (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST(LevelChecker, ABoardFitsTheScreenOnlyWhollyAndAtACentreThatIsANumber) {
  // One cell of 78 pixels, 39 on either side of the centre; y 384 gives the
  // rows 345 to 423.
  struct Case {
    const char* x;
    const char* box;
    bool fits;
  } cases[] = {
      {"512", "473,345 - 551,423", true},
      {"38.5", "0,345 - 78,423", true},  // the corner cut toward zero
      {"38", "-1,345 - 77,423", false},
      {"985.5", "946,345 - 1024,423", true},
      {"986", "947,345 - 1025,423", false},
      {"2147483648", "2147483648,345 - 2147483648,423", false},
      {"3e9", "3000000000,345 - 3000000000,423", false},
      {"-3e9", "-3000000000,345 - -3000000000,423", false},
      {"1e39", "inf,345 - inf,423", false},
      {"-1e39", "-inf,345 - -inf,423", false},
      {"nan", "nan,345 - nan,423", false},
  };
  const std::string path = testenv::MakeTempDir("levelcheck") + "/level.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_TRUE(testenv::WriteFile(path, std::string("<Level type=\"PUZZLE\" x=\"1\" y=\"1\">"
                                                     "<Position x=\"") +
                                             c.x + "\" y=\"384\"/></Level>"));
    Level level;
    ASSERT_TRUE(ReadLevel(path, level));
    std::string box;
    EXPECT_EQ(FitsScreen(level, box), c.fits);
    EXPECT_EQ(box, c.box);
  }
}

}  // namespace
