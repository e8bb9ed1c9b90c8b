// The pack tool's work, apart from its files: a data pack built from named
// files (by the tests' pack writer, whose format the program reads), and the
// pack appended to a program behind the marker.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kpack {

struct File {
  std::string name;  // '/' between folders; lower-cased by Build
  std::string data;
};

struct Pack {
  std::string bytes;
  std::size_t entries = 0;
  std::size_t coded = 0;       // entries stored Huffman-coded
  std::size_t plainBytes = 0;  // what the contents take uncoded
};

// The pack of the files, in the order of their lower-cased names. Empty,
// with the reason in `refused`, when two names are one once lower-cased (the
// program could find only one of them) or the pack would pass the 4 GiB its
// offsets can reach.
Pack Build(std::vector<File> files, std::string* refused);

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
