// The pack tool's work, apart from its files: a data pack built from named
// files (by the tests' pack writer, whose format the program reads), and the
// pack appended to a program behind the marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/PackWriter.h"

namespace kpack {

// The largest pack whose every offset and size has 32 bits. Files whose
// contents together reach it make no pack; the tool refuses them before it
// reads any.
constexpr std::uint64_t kMaxPackBytes = std::numeric_limits<std::uint32_t>::max();

struct File {
  std::string name;  // '/' between folders; lower-cased by Build
  std::string data;
};

// A pack laid out; its writer holds the files' contents until written.
struct Pack {
  testpack::PackWriter writer;
  std::size_t entries = 0;
  std::size_t coded = 0;          // entries stored Huffman-coded
  std::uint64_t plainBytes = 0;   // what the contents take uncoded
  std::uint64_t bytes = 0;        // what Write gives
};

// The pack of the files, in the order of their lower-cased names; their
// contents are moved into it, not copied. Empty, with the reason in
// `refused`, when two names are one once lower-cased (the program could
// find only one of them) or the pack would pass kMaxPackBytes.
Pack Build(std::vector<File> files, std::string* refused);

// The pack's bytes to `out`, straight from the files' contents.
inline void Write(const Pack& pack, std::ostream& out) { pack.writer.Write(out); }

// The program's bytes, then padding, the marker and the pack. The program
// looks for the marker one byte at a time and, after a 'P' that starts no
// marker, goes on seven bytes further without stepping back, so a 'P' among
// the program's last bytes could swallow the marker's own; the padding has
// no 'P' and is long enough to take up such a step.
std::string AppendTo(const std::string& program, const std::string& pack);
constexpr std::size_t kMarkerPadding = 8;

// Whether the program's scan finds a marker in these bytes already (a
// program with a pack appended before, say): the program would read that
// pack and never one appended behind it.
bool HoldsMarker(const std::string& program);

}  // namespace kpack
