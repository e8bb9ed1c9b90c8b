#include "tools/kpack/PackBuild.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kpack {

namespace {

// Rounds of choosing which entries to code before only dropping is allowed;
// the choice settles in two or three on real data.
constexpr int kChoiceRounds = 8;

// The bytes contents of these counts take coded with the code; the largest
// size_t when the code has no word for one of their bytes.
std::size_t CodedBytes(const testpack::HuffmanCode& code, const testpack::ByteCounts& counts,
                       const bool (&known)[256]) {
  for (std::size_t c = 0; c < 256; ++c)
    if (counts[c] && !known[c]) return std::numeric_limits<std::size_t>::max();
  const std::uint64_t bits = code.BitCount(counts);
  // An entry's record holds its code's bit count in 32 bits.
  if (bits > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>((bits + 7) / 8);
}

struct Code {
  explicit Code(const testpack::ByteCounts& alphabet) : code(alphabet) {
    for (std::size_t c = 0; c < 256; ++c) known[c] = alphabet[c] != 0;
  }
  testpack::HuffmanCode code;
  bool known[256] = {};
};

// Counted, not joined: the choice never copies the contents.
Code CodeFor(const std::vector<testpack::ByteCounts>& names,
             const std::vector<testpack::ByteCounts>& contents, const std::vector<bool>& chosen) {
  testpack::ByteCounts alphabet{};
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t c = 0; c < 256; ++c)
      alphabet[c] += names[i][c] + (chosen[i] ? contents[i][c] : 0);
  return Code(alphabet);
}

}  // namespace

Pack Build(std::vector<File> files, std::string* refused) {
  Pack pack;
  for (File& f : files)
    for (char& c : f.name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < files.size(); ++i)
    if (files[i].name == files[i - 1].name) {
      if (refused) *refused = "two files are one name once lower-cased: " + files[i].name;
      return Pack{};
    }

  std::vector<testpack::ByteCounts> names(files.size(), testpack::ByteCounts{});
  std::vector<testpack::ByteCounts> contents(files.size(), testpack::ByteCounts{});
  for (std::size_t i = 0; i < files.size(); ++i) {
    testpack::CountBytes(files[i].name, names[i]);
    testpack::CountBytes(files[i].data, contents[i]);
  }

  // Every entry a candidate first; then each round keeps those that the
  // last round's code makes smaller.
  std::vector<bool> chosen(files.size(), true);
  for (int round = 0; round < kChoiceRounds; ++round) {
    const Code code = CodeFor(names, contents, chosen);
    std::vector<bool> next(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
      next[i] = CodedBytes(code.code, contents[i], code.known) < files[i].data.size();
    if (next == chosen) break;
    chosen = std::move(next);
  }
  // Dropping only, until every coded entry is smaller under the final code.
  for (bool dropped = true; dropped;) {
    dropped = false;
    const Code code = CodeFor(names, contents, chosen);
    for (std::size_t i = 0; i < files.size(); ++i)
      if (chosen[i] && CodedBytes(code.code, contents[i], code.known) >= files[i].data.size()) {
        chosen[i] = false;
        dropped = true;
      }
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    pack.plainBytes += files[i].data.size();
    if (chosen[i]) ++pack.coded;
    pack.writer.Add(std::move(files[i].name), std::move(files[i].data), chosen[i]);
  }
  if (pack.plainBytes >= kMaxPackBytes) {
    if (refused) *refused = "the files take more than a pack's offsets can reach";
    return Pack{};
  }
  // The header and the records come on top of the contents' offsets.
  pack.bytes = pack.writer.Size();
  if (pack.bytes > kMaxPackBytes) {
    if (refused) *refused = "the files take more than a pack's offsets can reach";
    return Pack{};
  }
  pack.entries = files.size();
  return pack;
}

bool HoldsMarker(const std::string& program) {
  const std::string marker = testpack::Marker();
  // The program's own scan: a 'P', then the next seven bytes taken whole.
  for (std::size_t at = 0; at < program.size();) {
    if (program[at++] != marker[0]) continue;
    if (program.size() - at < 7) return false;
    if (program.compare(at, 7, marker, 1, 7) == 0) return true;
    at += 7;
  }
  return false;
}

std::string AppendTo(const std::string& program, const std::string& pack) {
  return program + std::string(kMarkerPadding, '\0') + testpack::Marker() + pack;
}

}  // namespace kpack
