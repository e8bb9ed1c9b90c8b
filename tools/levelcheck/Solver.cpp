/*
 * Finds the fewest moves that solve a board by breadth-first search, once each chip's list of
 * values has become an index into a table of reachable lists. Solve builds those tables first, one
 * for each chip count, then lays out the packed board and its numbering, and then runs one of two
 * searches. The search with parents can give the moves back; the bit search only counts them,
 * layer by layer. Both use the same lambdas to turn, number and test a board.
 */
#include "tools/levelcheck/Solver.h"

#include <deque>
#include <map>

namespace levelcheck {

namespace {

// A chip's possible lists: those its own permutations reach from 0 .. n-1
// (the card's turns use the same permutations, so nothing else is reached).
struct Group {
  std::vector<std::vector<int>> lists;
  std::vector<std::array<int, 4>> next;  // the list after a turn by each orient
  std::map<std::vector<int>, int> index;
};

// Place i of the result takes the value at p[i]: {0,1,2} by {2,0,1} gives {2,0,1}. An empty p
// leaves the list as it is.
std::vector<int> Turned(const std::vector<int>& values, const std::vector<int>& p) {
  if (p.empty()) return values;
  const int n = static_cast<int>(values.size());
  std::vector<int> out(values.size());
  for (int i = 0; i < n; ++i) {
    int j = p[static_cast<std::size_t>(i)];
    // An index outside the list is clamped to its nearest end, so a value can appear twice: {0,1}
    // by {1,5} gives {1,1}.
    if (j >= n) j = n - 1;
    if (j < 0) j = 0;
    out[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(j)];
  }
  return out;
}

Group MakeGroup(const Chip& chip) {
  Group g;
  std::vector<int> start;
  for (int v = 0; v < chip.count; ++v) start.push_back(v);
  // A chip without values gets one list holding 100, so that list[0] exists. As 100 is not 0, a
  // board with such a chip never counts as solved.
  if (chip.count == 0) start = {100};
  g.index[start] = 0;
  g.lists.push_back(start);
  // The loop runs over lists while it grows, until no turn gives a new list. It goes by index
  // because push_back can move the elements. One row is added to next for each list, so next[i]
  // belongs to lists[i].
  for (std::size_t i = 0; i < g.lists.size(); ++i) {
    std::array<int, 4> n{};
    for (int o = 0; o < 4; ++o) {
      const std::vector<int> t = Turned(g.lists[i], chip.perms[static_cast<std::size_t>(o)]);
      auto it = g.index.find(t);
      if (it == g.index.end()) {
        it = g.index.emplace(t, static_cast<int>(g.lists.size())).first;
        g.lists.push_back(t);
      }
      n[static_cast<std::size_t>(o)] = it->second;
    }
    g.next.push_back(n);
  }
  return g;
}

// Boards up to this many can keep their parents (six bytes each); up to
// kBitBoards they are marked one bit each.
constexpr std::uint64_t kPathBoards = 1ull << 24;
// One bit for each of 2^31 boards makes a table of 256 MiB.
constexpr std::uint64_t kBitBoards = 1ull << 31;

}  // namespace

std::vector<int> PlayerOrients(const Level& level) {
  if (level.kind == Kind::kFlipflop) return {0, 2};
  return {0, 1, 2, 3};
}

// Each return sets exactly one of solved, exhausted and tooLarge.
Solution Solve(const Level& level, std::uint64_t boardLimit, bool withPath) {
  Solution result;
  const std::size_t n = level.chips.size();
  std::vector<Group> groups;
  std::vector<std::size_t> groupOf(n);
  // Chips of equal count share the group made from the first one's permutations, so they must all
  // have the same permutations.
  std::map<int, std::size_t> groupOfCount;
  for (std::size_t i = 0; i < n; ++i) {
    const Chip& c = level.chips[i];
    auto it = groupOfCount.find(c.count);
    if (it == groupOfCount.end()) {
      it = groupOfCount.emplace(c.count, groups.size()).first;
      groups.push_back(MakeGroup(c));
    }
    groupOf[i] = it->second;
  }
  // A board is kept two ways: packed, each chip's list index in a bit
  // field of its own (cheap to turn and test), and as its number among all
  // boards, mixed radix (to mark it seen).
  std::vector<int> shift(n), width(n);
  // With groups of 4, 6 and 6 lists the places are 1, 4 and 24 and total is 144; indexes 3, 2 and
  // 5 give the number 3 + 8 + 120 = 131.
  std::vector<std::uint64_t> place(n);
  std::uint64_t total = 1;
  int usedBits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t size = groups[groupOf[i]].lists.size();
    // The smallest width that holds size - 1, and at least one bit: 4 lists take 2 bits, 6 take 3.
    // The minimum also keeps the number of chips that pass the check below at 64 or fewer.
    int w = 1;
    while ((1ull << w) < size) ++w;
    shift[i] = usedBits;
    width[i] = w;
    usedBits += w;
    place[i] = total;
    // Tested by division before the multiplication, since a wrapped total would give two boards
    // the same number.
    if (usedBits > 64 || total > (~0ull) / size) {
      result.tooLarge = true;
      return result;
    }
    total *= size;
  }
  std::vector<std::vector<char>> showsZero(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const std::vector<int>& list : groups[g].lists) showsZero[g].push_back(list[0] == 0);
  auto field = [&](std::uint64_t board, std::size_t i) {
    return static_cast<int>((board >> shift[i]) & ((1ull << width[i]) - 1));
  };
  auto number = [&](std::uint64_t board) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v += place[i] * static_cast<std::uint64_t>(field(board, i));
    return v;
  };
  auto solved = [&](std::uint64_t board) {
    for (std::size_t i = 0; i < n; ++i)
      if (!showsZero[groupOf[i]][static_cast<std::size_t>(field(board, i))]) return false;
    return true;
  };
  // The chips' values must be lists their group reaches; index.at throws for any other.
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < n; ++i)
    start |= static_cast<std::uint64_t>(groups[groupOf[i]].index.at(level.chips[i].values)) << shift[i];
  auto turn = [&](std::uint64_t board, std::size_t i, int orient) {
    const int from = field(board, i);
    const int to = groups[groupOf[i]].next[static_cast<std::size_t>(from)][static_cast<std::size_t>(orient)];
    const std::uint64_t mask = ((1ull << width[i]) - 1) << shift[i];
    return (board & ~mask) | (static_cast<std::uint64_t>(to) << shift[i]);
  };

  const std::vector<int> orients = PlayerOrients(level);
  // Calls visit with each board one move away and the move as chip * 4 + orient, until visit
  // returns true. The effects are applied in order on top of the chip's own turn; they don't set
  // off the effects of the chips they turn.
  auto neighbours = [&](std::uint64_t board, auto&& visit) {
    for (std::size_t c = 0; c < n; ++c) {
      if (!level.chips[c].active) continue;
      for (int o : orients) {
        std::uint64_t next = turn(board, c, o);
        for (const Effect& e : level.chips[c].effects[static_cast<std::size_t>(o)])
          next = turn(next, static_cast<std::size_t>(e.chip), e.orient);
        if (visit(next, static_cast<int>(c) * 4 + o)) return;
      }
    }
  };
  // The searches test a board only when it is first reached from another, so the start has to be
  // tested here.
  if (solved(start)) {
    result.solved = true;
    result.moves = 0;
    result.boardsSeen = 1;
    return result;
  }

  // Asked for the moves, a board keeps its parent (four bytes and two);
  // otherwise one bit a board, by layers, which stays in the cache.
  if (withPath && total <= kPathBoards) {
    // Can't be a board's number, as total is at most 2^24 here.
    constexpr std::uint32_t kUnseen = 0xFFFFFFFFu;
    std::vector<std::uint32_t> parent(static_cast<std::size_t>(total), kUnseen);
    std::vector<std::uint16_t> move(static_cast<std::size_t>(total), 0);
    std::deque<std::uint64_t> queue{start};
    const std::uint64_t startNumber = number(start);
    // The start is its own parent: that marks it as seen, and the walk back from the goal ends
    // there.
    parent[static_cast<std::size_t>(startNumber)] = static_cast<std::uint32_t>(startNumber);
    std::uint64_t goal = 0;
    bool found = false;
    result.boardsSeen = 1;
    // The queue gives boards in order of distance, so the first solved board found is one of the
    // nearest. boardLimit plays no part in this search.
    while (!found && !queue.empty()) {
      const std::uint64_t board = queue.front();
      queue.pop_front();
      const std::uint64_t from = number(board);
      neighbours(board, [&](std::uint64_t next, int m) {
        const std::uint64_t at = number(next);
        if (parent[static_cast<std::size_t>(at)] != kUnseen) return false;
        parent[static_cast<std::size_t>(at)] = static_cast<std::uint32_t>(from);
        move[static_cast<std::size_t>(at)] = static_cast<std::uint16_t>(m);
        ++result.boardsSeen;
        if (solved(next)) {
          found = true;
          goal = at;
          return true;
        }
        queue.push_back(next);
        return false;
      });
    }
    if (!found) {
      result.exhausted = true;
      return result;
    }
    // Goes from the goal back to the start, so each move is put in front of those already there. A
    // stored 9 is chip 2 by orient 1.
    for (std::uint64_t b = goal; b != startNumber; b = parent[static_cast<std::size_t>(b)])
      result.path.insert(result.path.begin(),
                         Move{move[static_cast<std::size_t>(b)] / 4, move[static_cast<std::size_t>(b)] % 4});
    result.solved = true;
    result.moves = static_cast<int>(result.path.size());
    return result;
  }
  // A request for the path also ends up here when total is above kPathBoards; then moves is set
  // but path stays empty. The second test keeps the bit table to boardLimit words of 64 bits.
  if (total > kBitBoards || total > boardLimit * 64) {
    result.tooLarge = true;
    return result;
  }
  std::vector<std::uint64_t> bits(static_cast<std::size_t>((total + 63) / 64), 0);
  // Returns true only the first time a board is marked. Board 131 is bit 3 of word 2.
  auto mark = [&](std::uint64_t b) {
    std::uint64_t& word = bits[static_cast<std::size_t>(b / 64)];
    const std::uint64_t bit = 1ull << (b % 64);
    const bool was = (word & bit) != 0;
    word |= bit;
    return !was;
  };
  mark(number(start));
  result.boardsSeen = 1;
  std::vector<std::uint64_t> layer{start}, next;
  // layer holds the boards depth - 1 moves from the start, so a solved board found from it is
  // depth moves away.
  for (int depth = 1; !layer.empty(); ++depth) {
    next.clear();
    bool found = false;
    for (std::uint64_t board : layer) {
      neighbours(board, [&](std::uint64_t b, int) {
        if (!mark(number(b))) return false;
        ++result.boardsSeen;
        if (solved(b)) {
          found = true;
          return true;
        }
        next.push_back(b);
        return false;
      });
      if (found) break;
    }
    if (found) {
      result.solved = true;
      result.moves = depth;
      return result;
    }
    // Checked between layers, so boardsSeen can pass the limit within one, and a solution found in
    // that layer still counts.
    if (result.boardsSeen > boardLimit) {
      result.tooLarge = true;
      return result;
    }
    layer.swap(next);
  }
  result.exhausted = true;
  return result;
}

}  // namespace levelcheck
