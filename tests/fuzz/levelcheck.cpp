// Fuzz target: a level file through the level checker: read, its box on
// the screen, and for a level it stands for, the board built, shuffled and
// searched a little. Inputs whose shuffles are long are passed over, to
// keep the search quick.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/FuzzFiles.h"
#include "tools/levelcheck/LevelBoard.h"
#include "tools/levelcheck/Solver.h"

namespace {

// Shuffles longer than this are passed over; the boards one search may see.
constexpr long kMaxTurns = 10000;
constexpr std::uint64_t kMaxBoards = 2000;

// Keeps the results from being optimised away.
volatile std::size_t g_sink;

bool Quick(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzfiles::Text(data, size);
  long turns = 0;
  for (const std::string& v : fuzzfiles::Values(text, "Seed", "seed_turns"))
    turns += std::labs(std::atol(v.c_str()));
  return turns <= kMaxTurns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!Quick(data, size) || !fuzzfiles::TakeXmlInput(data, size, 0)) return 0;
  levelcheck::Level level;
  const bool read = levelcheck::ReadLevel("input.xml", level);
  std::string box;
  std::size_t sum = levelcheck::FitsScreen(level, box) + box.size();
  if (read && level.problems.empty()) {
    levelcheck::Build(level);
    if (levelcheck::Shuffle(level) >= 0) {
      const levelcheck::Solution solution = levelcheck::Solve(level, kMaxBoards);
      sum += solution.path.size() + static_cast<std::size_t>(solution.boardsSeen);
    }
  }
  g_sink = sum;
  return 0;
}
