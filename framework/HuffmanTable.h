// The pack's code tree made into tables for decoding: one lookup in a
// first-level table of kFirstLevelBits code bits yields up to three whole
// symbols, and a code longer than the table walks the tree on from where the
// table left it. Bits are taken from the least significant of each byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace file {

struct HuffmanNode;

class HuffmanTable {
 public:
  static constexpr int kFirstLevelBits = 11;
  // Inputs of at least this many bytes are decoded from two places at once
  // (see Decode); the output is the same.
  static constexpr std::size_t kSplitBytes = 2048;

  // From a tree whose inner nodes all have both children, whose root is an
  // inner node and which holds at most 65535 nodes (what the pack reader
  // accepts); any earlier tables are replaced.
  void Build(const HuffmanNode& root);
  bool Empty() const { return nodes_.empty(); }

  // The room Decode needs for `bitCount` bits: more than the most symbols
  // they can hold (every code is at least as long as the shortest), since
  // whole table entries are stored at a time.
  std::size_t OutputRoom(std::uint32_t bitCount) const { return bitCount / shortest_ + 4; }

  // Decodes the first `bitCount` bits of `in` (ceil(bitCount / 8) bytes)
  // into `out`, which has OutputRoom(bitCount) bytes; returns the number of
  // symbols written, always less than that room. A symbol is written as soon
  // as its code is complete; a code cut off by the end gives nothing, and
  // the bits behind the last counted one are never looked at. The bytes of
  // `out` behind the symbols are undefined.
  std::size_t Decode(const std::uint8_t* in, std::uint32_t bitCount, std::uint8_t* out) const;

 private:
  // The tree flattened: node 0 is the root; a leaf has no children.
  struct Node {
    std::uint16_t child[2];
    std::uint8_t symbol;
    std::uint8_t leaf;
  };
  // What kFirstLevelBits bits start with, in one word so that a lookup is
  // one load: bits 0-5 the code bits the entry takes, 6-7 the number of
  // symbols (1 to 3) in bits 8-31, first symbol lowest; or, with no symbol,
  // a longer code whose walk goes on at the node in bits 8-23 after all
  // kFirstLevelBits bits.
  static constexpr std::uint32_t kBitsMask = 63;
  static constexpr int kCountShift = 6;
  static constexpr int kValueShift = 8;

  // The second decoding marks the ends of its first kMarks lookups, where
  // the first may take over, and the first leaves its steps of five lookups
  // kGuardBytes short of the middle, more than such a step can take.
  static constexpr std::size_t kMarks = 32;
  static constexpr std::size_t kGuardBytes = 40;
  static_assert(kSplitBytes / 2 > kGuardBytes + 8, "the first decoding must have room to start");

  struct Cursor;
  // Writes the symbols of a table entry and takes their bits; false for the
  // entry of a longer code, which takes nothing.
  static bool Emit(std::uint32_t entry, Cursor& c);
  // The rest of a longer code after its entry's bits; false when the input
  // ends first.
  bool FinishLongCode(std::uint32_t entry, const std::uint8_t* in, std::uint32_t bitCount,
                      Cursor& c) const;
  // Five lookups after one refill; eight whole bytes must remain at the
  // cursor. False when the input ends inside a code.
  bool FastStep(const std::uint8_t* in, std::uint32_t bitCount, Cursor& c) const;
  // One lookup, or one code bit by bit near the end; false when no whole
  // code is left.
  bool SafeStep(const std::uint8_t* in, std::uint32_t bitCount, Cursor& c) const;
  // The rest of a code bit by bit from `node` (0: a whole code from the
  // root); false when the input ends first.
  bool Walk(std::uint32_t node, const std::uint8_t* in, std::uint32_t bitCount, Cursor& c) const;

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> first_;
  std::uint32_t shortest_ = 1;
  std::uint32_t longest_ = 1;
};

}  // namespace file
