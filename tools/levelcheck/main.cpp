// levelcheck: plays the level files by the game's rules.
//
//   kes_levelcheck [--seeds FIRST LAST] [--path] [--limit BOARDS] level.xml ...
//
// For each puzzle and flip-flop level it builds and shuffles the board as
// the game does and finds the fewest moves to solve it; it checks that the
// file's comment "moves: N" states that many, and that N does not fall below
// the previous such level's by more than the file's "fall: K" (0 when
// absent). Every level is checked to fit the screen. With --seeds it shows
// the fewest moves for each seed in the range instead, for choosing one.
// Exits with 1 when a check fails.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"

namespace {

using namespace levelcheck;

const char* KindName(Kind k) {
  return k == Kind::kPuzzle ? "puzzle" : k == Kind::kFlipflop ? "flip-flop" : "match-three";
}

}  // namespace

int main(int argc, char** argv) {
  long firstSeed = 0, lastSeed = -1;
  bool showPath = false;
  std::uint64_t limit = 30000000;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seeds") && i + 2 < argc) {
      firstSeed = std::atol(argv[++i]);
      lastSeed = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--path")) {
      showPath = true;
    } else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) {
      limit = std::strtoull(argv[++i], nullptr, 10);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--seeds FIRST LAST] [--path] [--limit BOARDS] level.xml ...\n",
                 argv[0]);
    return 2;
  }

  int failures = 0;
  int previousMoves = -1;
  for (const std::string& file : files) {
    Level level;
    const bool read = ReadLevel(file, level);
    for (const std::string& p : level.problems) std::printf("%s: %s\n", file.c_str(), p.c_str());
    if (!read || !level.problems.empty()) {
      ++failures;
      continue;
    }
    std::string box;
    const bool fits = FitsScreen(level, box);
    std::printf("%s: %s, %i x %i cells of %i, board at %s%s\n", file.c_str(), KindName(level.kind),
                level.width, level.height, CellSize(level.size), box.c_str(),
                fits ? "" : " (off the screen)");
    if (!fits) ++failures;
    if (level.texts.empty()) {
      std::printf("%s: no LevelText\n", file.c_str());
      ++failures;
    }
    if (level.kind == Kind::kMatchThree) continue;

    if (!level.hasSeed || level.timeTurns != 0) {
      std::printf("%s: the shuffle must be the file's alone (a Seed without time_turns)\n",
                  file.c_str());
      ++failures;
      continue;
    }
    if (lastSeed >= firstSeed) {
      for (long s = firstSeed; s <= lastSeed; ++s) {
        level.seed = static_cast<std::int32_t>(s);
        Build(level);
        Shuffle(level);
        const Solution sol = Solve(level, limit);
        std::printf("  seed %li: %s\n", s,
                    sol.solved ? (std::to_string(sol.moves) + " moves").c_str()
                    : sol.exhausted ? "no solution"
                                    : "too many boards");
      }
      continue;
    }
    Build(level);
    if (Shuffle(level) < 0) {
      std::printf("%s: nothing to shuffle\n", file.c_str());
      ++failures;
      continue;
    }
    const Solution sol = Solve(level, limit);
    if (!sol.solved) {
      std::printf("%s: %s after %llu boards\n", file.c_str(),
                  sol.exhausted ? "NO SOLUTION" : "gave up", static_cast<unsigned long long>(sol.boardsSeen));
      ++failures;
      continue;
    }
    std::printf("%s: solved in %i moves (%llu boards seen); the file says %i\n", file.c_str(),
                sol.moves, static_cast<unsigned long long>(sol.boardsSeen), level.statedMoves);
    if (showPath)
      for (const Move& m : sol.path)
        std::printf("  chip at %i,%i by orient %i\n", level.chips[static_cast<std::size_t>(m.chip)].x,
                    level.chips[static_cast<std::size_t>(m.chip)].y, m.orient);
    // The count is the fewest moves, not a bound: the levels rise by it.
    if (level.statedMoves != sol.moves) {
      std::printf("%s: the file's move count is %s the fewest moves\n", file.c_str(),
                  level.statedMoves < sol.moves ? "below" : "above");
      ++failures;
    }
    const int fall = level.statedFall < 0 ? 0 : level.statedFall;
    if (previousMoves >= 0 && level.statedMoves < previousMoves - fall) {
      std::printf("%s: %i moves after %i, a fall of more than %i\n", file.c_str(),
                  level.statedMoves, previousMoves, fall);
      ++failures;
    }
    previousMoves = level.statedMoves;
  }
  if (failures) std::printf("%i problem(s)\n", failures);
  return failures ? 1 : 0;
}
