// The table-driven pack decoder against the bit-serial decoding of the
// pack's format, over trees of every shape the pack reader accepts and bit
// counts around the decoder's lookups, its eight-byte steps and the size at
// which it decodes from two places at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/File.h"
#include "framework/HuffmanTable.h"
#include "framework/Storage.h"
#include "tests/framework/PackFixture.h"
#include "tests/support/HuffmanOracle.h"
#include "tests/support/PackWriter.h"

namespace {

std::string Leaf(unsigned symbol) { return std::string(1, '\0') + static_cast<char>(symbol); }
std::string Inner(const std::string& left, const std::string& right) { return "\3" + left + right; }
// Every leaf `depth` levels down, symbols counted up from `next`.
std::string Fixed(int depth, unsigned& next) {
  if (depth == 0) return Leaf(next++);
  const std::string left = Fixed(depth - 1, next);
  return Inner(left, Fixed(depth - 1, next));
}
std::string Fixed(int depth) {
  unsigned next = 0;
  return Fixed(depth, next);
}
// `inner` nodes down the right, each with a leaf on its left: codes of 1 to
// `inner` bits (ones, then a zero) and one of `inner` ones.
std::string Chain(int inner) {
  std::string t;
  for (int i = 0; i < inner; ++i) t += "\3" + Leaf('a' + i % 26);
  return t + Leaf('Z');
}

// Bytes that are 0xFF with the chance `ones` in 8, random otherwise: the
// long runs of ones reach the long codes of a chain.
std::string Bytes(std::size_t n, unsigned seed, unsigned ones) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>((x >> 29) < ones ? 0xFF : x >> 16);
  }
  return s;
}

std::string SkewedText(std::size_t n) {
  static const char* kWords[] = {"<Sprite ", "name=\"", "e", "  ", "/>\n", "\"", "x", "q@~"};
  std::string s;
  std::uint32_t x = 17;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += kWords[(x >> 16) % 8 < 7 ? (x >> 16) % 8 : (x >> 8) % 8];
  }
  s.resize(n);
  return s;
}

// Exactly the room the decoder asks for, so that a write past it is caught.
std::string TableDecode(const file::HuffmanTable& table, const std::string& bytes,
                        std::uint32_t bits) {
  std::vector<std::uint8_t> out(table.OutputRoom(bits));
  const std::size_t n =
      table.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bits, out.data());
  EXPECT_LT(n, out.size());
  return std::string(out.begin(),
                     out.begin() + static_cast<std::ptrdiff_t>(std::min(n, out.size())));
}

}  // namespace

TEST(HuffmanTable, DecodesWhatTheBitSerialDecodingDoesForEveryTreeAndLength) {
  const testpack::HuffmanCode skewed(SkewedText(5000));
  struct Tree {
    const char* what;
    std::string preorder;
  } const trees[] = {
      {"two leaves", Inner(Leaf('a'), Leaf('b'))},
      {"every code 2 bits: the guess in the middle is in step at once", Fixed(2)},
      {"every code 3 bits: the guess in the middle is never in step", Fixed(3)},
      {"256 symbols of 8 bits", Fixed(8)},
      {"a leaf of symbol 0 from high flag bits", "\3\x80" + Leaf('a')},
      {"codes of 1 to 40 bits", Chain(40)},
      {"the deepest tree the reader takes", Chain(256)},
      {"a code made for skewed text", skewed.TreeBytes()},
  };
  constexpr std::size_t kSplit = file::HuffmanTable::kSplitBytes;
  const std::size_t lengths[] = {0,  1,  2,   7,          8,      9,          16,   17,   63,
                                 64, 65, 600, kSplit - 1, kSplit, kSplit + 1, 5000, 70000};
  for (const Tree& t : trees) {
    SCOPED_TRACE(t.what);
    const std::unique_ptr<file::HuffmanNode> root = testpack::TreeFrom(t.preorder);
    ASSERT_NE(root, nullptr);
    file::HuffmanTable table;
    table.Build(*root);
    for (std::size_t n : lengths) {
      for (unsigned ones : {0u, 7u}) {
        const std::string bytes = Bytes(n, static_cast<unsigned>(n) + ones, ones);
        const std::uint32_t all = static_cast<std::uint32_t>(n * 8);
        for (std::uint32_t cut : {0u, 1u, 5u, 7u}) {
          if (cut > all) continue;
          SCOPED_TRACE(testing::Message() << n << " bytes less " << cut << " bits, ones " << ones);
          const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
          EXPECT_EQ(TableDecode(table, bytes, all - cut),
                    testpack::OracleDecode(*root, p, all - cut));
        }
      }
    }
  }
}

TEST(HuffmanTable, CodedTextDecodesBackToTheTextUpToEveryCut) {
  // The text's own code, so every code in the stream is a real one and the
  // last one ends exactly on the last bit.
  for (std::size_t n : {1u, 100u, 3000u, 40000u}) {
    SCOPED_TRACE(n);
    const std::string text = SkewedText(n);
    const testpack::HuffmanCode code(text);
    const std::unique_ptr<file::HuffmanNode> root = testpack::TreeFrom(code.TreeBytes());
    ASSERT_NE(root, nullptr);
    file::HuffmanTable table;
    table.Build(*root);
    const std::string bits = code.Bits(text);
    const std::string bytes = testpack::PackBits(bits);
    const auto count = static_cast<std::uint32_t>(bits.size());
    EXPECT_EQ(TableDecode(table, bytes, count), text);
    // Cutting the last code's bits leaves the text without its last symbol.
    const std::size_t last = code.CodeOf(static_cast<unsigned char>(text.back())).size();
    for (std::size_t cut = 1; cut <= last; ++cut)
      EXPECT_EQ(TableDecode(table, bytes, count - static_cast<std::uint32_t>(cut)),
                text.substr(0, n - 1));
  }
}

TEST_F(PackFixture, EveryCodedEntryReadsAsItsBitsDecodeOneByOne) {
  testpack::PackWriter w;
  for (std::size_t n : {0u, 1u, 900u, 2500u, 3000u, 9000u, 60000u})
    w.Add("coded/" + std::to_string(n) + ".txt", SkewedText(n) + Bytes(n / 10, 3, 1), true);
  UsePack(w);
  const file::Storage* storage = file::GetStorage();
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(storage->GetCodeTree(), nullptr);
  std::FILE* raw = std::fopen("kp.dat", "rb");
  ASSERT_NE(raw, nullptr);
  const file::PackDirectory& dir = storage->GetRoot().subdirectories.at(0);
  ASSERT_EQ(dir.entries.size(), w.entries().size());
  for (const file::PackEntry& e : dir.entries) {
    SCOPED_TRACE(e.name);
    std::string bytes((e.size + 7) / 8, '\0');
    ASSERT_EQ(std::fseek(raw, static_cast<long>(e.offset), SEEK_SET), 0);
    ASSERT_EQ(std::fread(&bytes[0], 1, bytes.size(), raw), bytes.size());
    const std::string expected = testpack::OracleDecode(
        *storage->GetCodeTree(), reinterpret_cast<const std::uint8_t*>(bytes.data()), e.size);
    EXPECT_EQ(Slurp(("coded/" + e.name).c_str()), expected);
  }
  std::fclose(raw);
}
