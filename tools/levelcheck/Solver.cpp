#include "tools/levelcheck/Solver.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace levelcheck {

namespace {

// A chip's possible lists: those its own permutations reach from 0 .. n-1
// (the card's turns use the same permutations, so nothing else is reached).
struct Group {
  std::vector<std::vector<int>> lists;
  std::vector<std::array<int, 4>> next;  // the list after a turn by each orient
  std::vector<std::array<int, 4>> back;  // the list a turn came from, when one to one
  bool oneToOne = true;
  std::map<std::vector<int>, int> index;
};

std::vector<int> Turned(const std::vector<int>& values, const std::vector<int>& p) {
  if (p.empty()) return values;
  const int n = static_cast<int>(values.size());
  std::vector<int> out(values.size());
  for (int i = 0; i < n; ++i) {
    int j = p[static_cast<std::size_t>(i)];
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
  if (chip.count == 0) start = {100};
  g.index[start] = 0;
  g.lists.push_back(start);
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
  // A permutation entry past the list, or two entries alike, make a turn
  // that two lists share: such a turn cannot be walked back.
  g.back.assign(g.lists.size(), std::array<int, 4>{-1, -1, -1, -1});
  for (std::size_t i = 0; i < g.lists.size() && g.oneToOne; ++i)
    for (int o = 0; o < 4; ++o) {
      int& from = g.back[static_cast<std::size_t>(g.next[i][static_cast<std::size_t>(o)])]
                        [static_cast<std::size_t>(o)];
      if (from >= 0) g.oneToOne = false;
      from = static_cast<int>(i);
    }
  return g;
}

// Boards whose numbers stay below this are marked one bit each; larger
// spaces keep the boards seen in a hash set.
constexpr std::uint64_t kBitBoards = 1ull << 28;
// Packed boards of at most this many bits are their own numbers (a few
// spare values a chip do not matter in a space this small).
constexpr int kPackedNumberBits = 24;
// More solved boards than this are not worth a search from their end.
constexpr std::uint64_t kMaxGoals = 1ull << 20;

// One player's move: the turns it makes, the lead chip's and its card's.
struct MoveTurns {
  Move move;
  std::vector<std::pair<std::size_t, int>> turns;  // chip, orient
};

class Boards {
 public:
  explicit Boards(const Level& level) : level_(level) {
    const std::size_t n = level.chips.size();
    groupOf_.resize(n);
    std::map<int, std::size_t> groupOfCount;
    for (std::size_t i = 0; i < n; ++i) {
      const Chip& c = level.chips[i];
      auto it = groupOfCount.find(c.count);
      if (it == groupOfCount.end()) {
        it = groupOfCount.emplace(c.count, groups_.size()).first;
        groups_.push_back(MakeGroup(c));
      }
      groupOf_[i] = it->second;
    }
    // Packed: each chip's list index in a bit field of its own (cheap to
    // turn and test); numbered: mixed radix, as dense as the boards go.
    shift_.resize(n);
    width_.resize(n);
    place_.resize(n);
    total_ = 1;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t size = groups_[groupOf_[i]].lists.size();
      int w = 1;
      while ((1ull << w) < size) ++w;
      shift_[i] = usedBits_;
      width_[i] = w;
      usedBits_ += w;
      place_[i] = total_;
      if (usedBits_ > 64 || total_ > (~0ull) / size) {
        fits_ = false;
        return;
      }
      total_ *= size;
    }
    for (std::size_t c = 0; c < n; ++c) {
      if (!level.chips[c].active) continue;
      for (int o : PlayerOrients(level)) {
        MoveTurns m{Move{static_cast<int>(c), o}, {{c, o}}};
        for (const Effect& e : level.chips[c].effects[static_cast<std::size_t>(o)])
          m.turns.emplace_back(static_cast<std::size_t>(e.chip), e.orient);
        moves_.push_back(std::move(m));
      }
    }
    for (const Group& g : groups_) oneToOne_ = oneToOne_ && g.oneToOne;
  }

  bool Fits() const { return fits_; }
  bool OneToOne() const { return oneToOne_; }
  const std::vector<MoveTurns>& Moves() const { return moves_; }
  // The space of board numbers, for marking boards seen.
  std::uint64_t Space() const { return usedBits_ <= kPackedNumberBits ? 1ull << usedBits_ : total_; }
  std::uint64_t Number(std::uint64_t board) const {
    if (usedBits_ <= kPackedNumberBits) return board;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < shift_.size(); ++i)
      v += place_[i] * static_cast<std::uint64_t>(Field(board, i));
    return v;
  }

  std::uint64_t Start() const {
    std::uint64_t b = 0;
    for (std::size_t i = 0; i < shift_.size(); ++i)
      b = Put(b, i, GroupOf(i).index.at(level_.chips[i].values));
    return b;
  }
  bool Solved(std::uint64_t board) const {
    for (std::size_t i = 0; i < shift_.size(); ++i)
      if (GroupOf(i).lists[static_cast<std::size_t>(Field(board, i))][0] != 0) return false;
    return true;
  }
  // Every solved board, up to `limit` of them; false when there are more.
  bool Goals(std::uint64_t limit, std::vector<std::uint64_t>& out) const {
    std::vector<std::vector<int>> zeros(shift_.size());
    std::uint64_t count = 1;
    for (std::size_t i = 0; i < shift_.size(); ++i) {
      const Group& g = GroupOf(i);
      for (std::size_t l = 0; l < g.lists.size(); ++l)
        if (g.lists[l][0] == 0) zeros[i].push_back(static_cast<int>(l));
      if (zeros[i].empty()) return true;  // no chip of these lists shows 0
      count *= zeros[i].size();
      if (count > limit) return false;
    }
    std::vector<std::size_t> at(shift_.size(), 0);
    for (;;) {
      std::uint64_t b = 0;
      for (std::size_t i = 0; i < shift_.size(); ++i) b = Put(b, i, zeros[i][at[i]]);
      out.push_back(b);
      std::size_t i = 0;
      while (i < at.size() && ++at[i] == zeros[i].size()) at[i++] = 0;
      if (i == at.size()) return true;
    }
  }

  std::uint64_t Apply(std::uint64_t board, const MoveTurns& m) const {
    for (const auto& [chip, orient] : m.turns)
      board = Put(board, chip,
                  GroupOf(chip).next[static_cast<std::size_t>(Field(board, chip))]
                                  [static_cast<std::size_t>(orient)]);
    return board;
  }
  // The board the move came from; only when every turn is one to one.
  std::uint64_t Undo(std::uint64_t board, const MoveTurns& m) const {
    for (const auto& [chip, orient] : m.turns)
      board = Put(board, chip,
                  GroupOf(chip).back[static_cast<std::size_t>(Field(board, chip))]
                                  [static_cast<std::size_t>(orient)]);
    return board;
  }

 private:
  const Group& GroupOf(std::size_t chip) const { return groups_[groupOf_[chip]]; }
  int Field(std::uint64_t board, std::size_t i) const {
    return static_cast<int>((board >> shift_[i]) & ((1ull << width_[i]) - 1));
  }
  std::uint64_t Put(std::uint64_t board, std::size_t i, int value) const {
    const std::uint64_t mask = ((1ull << width_[i]) - 1) << shift_[i];
    return (board & ~mask) | (static_cast<std::uint64_t>(value) << shift_[i]);
  }

  const Level& level_;
  std::vector<Group> groups_;
  std::vector<std::size_t> groupOf_;
  std::vector<int> shift_, width_;
  std::vector<std::uint64_t> place_;
  std::uint64_t total_ = 1;
  int usedBits_ = 0;
  bool fits_ = true;
  bool oneToOne_ = true;
  std::vector<MoveTurns> moves_;
};

// The boards one search has seen: a bit a board in a small space, else a
// hash set.
class Seen {
 public:
  explicit Seen(const Boards& boards) : boards_(boards) {
    if (boards.Space() <= kBitBoards) bits_.assign(static_cast<std::size_t>((boards.Space() + 63) / 64), 0);
  }
  // True when the board is new.
  bool Insert(std::uint64_t board) {
    if (bits_.empty()) return set_.insert(board).second;
    const std::uint64_t n = boards_.Number(board);
    std::uint64_t& word = bits_[static_cast<std::size_t>(n / 64)];
    const std::uint64_t bit = 1ull << (n % 64);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }
  bool Has(std::uint64_t board) const {
    if (bits_.empty()) return set_.count(board) != 0;
    const std::uint64_t n = boards_.Number(board);
    return (bits_[static_cast<std::size_t>(n / 64)] >> (n % 64)) & 1;
  }

 private:
  const Boards& boards_;
  std::vector<std::uint64_t> bits_;
  std::unordered_set<std::uint64_t> set_;
};

bool InLayer(std::vector<std::uint64_t>& layer, std::uint64_t board, bool& sorted) {
  if (!sorted) {
    std::sort(layer.begin(), layer.end());
    sorted = true;
  }
  return std::binary_search(layer.begin(), layer.end(), board);
}

}  // namespace

std::vector<int> PlayerOrients(const Level& level) {
  if (level.kind == Kind::kFlipflop) return {0, 2};
  return {0, 1, 2, 3};
}

Solution Solve(const Level& level, std::uint64_t boardLimit) {
  Solution result;
  const Boards boards(level);
  if (!boards.Fits()) {
    result.tooLarge = true;
    return result;
  }
  const std::vector<MoveTurns>& moves = boards.Moves();
  const std::uint64_t start = boards.Start();
  result.boardsSeen = 1;
  if (boards.Solved(start)) {
    result.solved = true;
    result.moves = 0;
    return result;
  }

  std::vector<std::uint64_t> goals;
  const bool bothEnds = boards.OneToOne() && boards.Goals(kMaxGoals, goals);
  if (bothEnds && goals.empty()) {
    result.exhausted = true;
    return result;
  }
  Seen fromStart(boards), fromGoals(boards);
  fromStart.Insert(start);
  std::vector<std::vector<std::uint64_t>> forward{{start}}, backward;
  if (bothEnds) {
    for (std::uint64_t g : goals) fromGoals.Insert(g);
    backward.push_back(goals);
    result.boardsSeen += goals.size();
  }

  // Layer by layer, the smaller end first. The first board that one end
  // reaches and the other has seen lies on a shortest way: had a shorter
  // one existed, the two ends would have met a layer earlier.
  bool met = false;
  std::uint64_t meeting = 0;
  while (!met) {
    const bool ahead = !bothEnds || forward.back().size() <= backward.back().size();
    const std::vector<std::uint64_t>& layer = ahead ? forward.back() : backward.back();
    Seen& mine = ahead ? fromStart : fromGoals;
    const Seen& other = ahead ? fromGoals : fromStart;
    std::vector<std::uint64_t> next;
    for (std::size_t i = 0; i < layer.size() && !met; ++i)
      for (const MoveTurns& m : moves) {
        const std::uint64_t b = ahead ? boards.Apply(layer[i], m) : boards.Undo(layer[i], m);
        if (!mine.Insert(b)) continue;
        next.push_back(b);
        if (bothEnds ? other.Has(b) : boards.Solved(b)) {
          met = true;
          meeting = b;
          break;
        }
      }
    if (next.empty()) {
      result.exhausted = true;
      return result;
    }
    result.boardsSeen += next.size();
    (ahead ? forward : backward).push_back(std::move(next));
    if (!met && result.boardsSeen > boardLimit) {
      result.tooLarge = true;
      return result;
    }
  }

  // From the meeting board back to the start, then on to a solved board.
  std::vector<Move> path;
  std::uint64_t at = meeting;
  for (std::size_t d = forward.size() - 1; d-- > 0;) {
    bool sorted = false, found = false;
    for (const MoveTurns& m : moves) {
      if (boards.OneToOne()) {
        const std::uint64_t from = boards.Undo(at, m);
        if (!InLayer(forward[d], from, sorted)) continue;
        at = from;
      } else {
        // A turn that cannot be walked back: the layer is searched for a
        // board it leads from.
        auto it = std::find_if(forward[d].begin(), forward[d].end(),
                               [&](std::uint64_t b) { return boards.Apply(b, m) == at; });
        if (it == forward[d].end()) continue;
        at = *it;
      }
      path.push_back(m.move);
      found = true;
      break;
    }
    if (!found) return result;  // cannot happen: every board came from the layer before
  }
  std::reverse(path.begin(), path.end());
  at = meeting;
  // The meeting board lies in the last layer of each end: in an earlier one
  // the ends would have met before.
  if (bothEnds) {
    for (std::size_t d = backward.size() - 1; d-- > 0;) {
      bool found = false, sorted = false;
      for (const MoveTurns& m : moves) {
        const std::uint64_t to = boards.Apply(at, m);
        if (!InLayer(backward[d], to, sorted)) continue;
        path.push_back(m.move);
        at = to;
        found = true;
        break;
      }
      if (!found) return result;
    }
  }
  result.solved = true;
  result.moves = static_cast<int>(path.size());
  result.path = std::move(path);
  return result;
}

}  // namespace levelcheck
