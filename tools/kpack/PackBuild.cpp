#include "tools/kpack/PackBuild.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tests/support/PackWriter.h"

namespace kpack {

namespace {

// Rounds of choosing which entries to code before only dropping is allowed;
// the choice settles in two or three on real data.
constexpr int kChoiceRounds = 8;

// The bytes the contents take coded with the code; the largest size_t when
// the code has no word for one of its bytes.
std::size_t CodedBytes(const testpack::HuffmanCode& code, const std::string& data,
                       const bool (&known)[256]) {
  std::uint64_t bits = 0;
  for (unsigned char c : data) {
    if (!known[c]) return std::numeric_limits<std::size_t>::max();
    bits += code.CodeOf(c).size();
  }
  // An entry's record holds its code's bit count in 32 bits.
  if (bits > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>((bits + 7) / 8);
}

struct Code {
  explicit Code(const std::string& alphabet) : code(alphabet) {
    for (unsigned char c : alphabet) known[c] = true;
  }
  testpack::HuffmanCode code;
  bool known[256] = {};
};

Code CodeFor(const std::vector<File>& files, const std::vector<bool>& chosen) {
  std::string alphabet;
  for (std::size_t i = 0; i < files.size(); ++i) {
    alphabet += files[i].name;
    if (chosen[i]) alphabet += files[i].data;
  }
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

  // Every entry a candidate first; then each round keeps those that the
  // last round's code makes smaller.
  std::vector<bool> chosen(files.size(), true);
  for (int round = 0; round < kChoiceRounds; ++round) {
    const Code code = CodeFor(files, chosen);
    std::vector<bool> next(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
      next[i] = CodedBytes(code.code, files[i].data, code.known) < files[i].data.size();
    if (next == chosen) break;
    chosen = std::move(next);
  }
  // Dropping only, until every coded entry is smaller under the final code.
  for (bool dropped = true; dropped;) {
    dropped = false;
    const Code code = CodeFor(files, chosen);
    for (std::size_t i = 0; i < files.size(); ++i)
      if (chosen[i] && CodedBytes(code.code, files[i].data, code.known) >= files[i].data.size()) {
        chosen[i] = false;
        dropped = true;
      }
  }

  testpack::PackWriter writer;
  for (std::size_t i = 0; i < files.size(); ++i) {
    writer.Add(files[i].name, files[i].data, chosen[i]);
    pack.plainBytes += files[i].data.size();
    if (chosen[i]) ++pack.coded;
  }
  if (pack.plainBytes >= std::numeric_limits<std::uint32_t>::max()) {
    if (refused) *refused = "the files take more than a pack's offsets can reach";
    return Pack{};
  }
  pack.bytes = writer.Build();
  // The header and the records come on top of the contents' offsets.
  if (pack.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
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
