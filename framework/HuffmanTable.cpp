#include "framework/HuffmanTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "framework/Storage.h"

namespace file {

namespace {

constexpr std::uint32_t kTableSize = 1u << HuffmanTable::kFirstLevelBits;
constexpr std::uint64_t kTableMask = kTableSize - 1;

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

}  // namespace

void HuffmanTable::Build(const HuffmanNode& root) {
  nodes_.clear();
  first_.assign(kTableSize, 0);
  shortest_ = std::numeric_limits<std::uint32_t>::max();
  longest_ = 0;
  // Depth-first, children after their parent; the reader bounds the depth.
  struct Item {
    const HuffmanNode* node;
    std::size_t index;
    std::uint32_t depth;
  };
  std::vector<Item> stack;
  nodes_.push_back(Node{{0, 0}, 0, 0});
  stack.push_back({&root, 0, 0});
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    if (item.node->IsLeaf()) {
      nodes_[item.index].leaf = 1;
      nodes_[item.index].symbol = item.node->symbol;
      if (item.depth < shortest_) shortest_ = item.depth;
      if (item.depth > longest_) longest_ = item.depth;
      continue;
    }
    const HuffmanNode* kids[2] = {item.node->left, item.node->right};
    for (int b = 0; b < 2; ++b) {
      const std::size_t index = nodes_.size();
      nodes_.push_back(Node{{0, 0}, 0, 0});
      nodes_[item.index].child[b] = static_cast<std::uint16_t>(index);
      stack.push_back({kids[b], index, item.depth + 1});
    }
  }
  if (shortest_ == 0) shortest_ = 1;

  // One symbol for every index first: the code its low bits start with.
  struct One {
    std::uint32_t value;  // the symbol, or the node a longer code reached
    std::uint32_t bits;
    bool symbol;
  };
  std::vector<One> one(kTableSize);
  for (std::uint32_t i = 0; i < kTableSize; ++i) {
    std::uint32_t node = 0;
    One e{0, kFirstLevelBits, false};
    for (int b = 0; b < kFirstLevelBits; ++b) {
      node = nodes_[node].child[(i >> b) & 1];
      if (nodes_[node].leaf) {
        e = One{nodes_[node].symbol, static_cast<std::uint32_t>(b + 1), true};
        break;
      }
    }
    if (!e.symbol) e.value = node;
    one[i] = e;
  }
  // Then more symbols wherever the bits left after the first hold their
  // whole codes: the entry for those bits alone decides it only then.
  for (std::uint32_t i = 0; i < kTableSize; ++i) {
    const One& e = one[i];
    if (!e.symbol) {
      first_[i] = kFirstLevelBits | e.value << kValueShift;
      continue;
    }
    std::uint32_t bits = e.bits, symbols = e.value, count = 1;
    while (count < 3 && bits < kFirstLevelBits) {
      const One& next = one[i >> bits];
      if (!next.symbol || bits + next.bits > kFirstLevelBits) break;
      symbols |= next.value << (8 * count);
      bits += next.bits;
      ++count;
    }
    first_[i] = bits | count << kCountShift | symbols << kValueShift;
  }
}

// The bits a decoding has not taken yet: the low `have` bits of `buffer`,
// then the bytes from in[next] on. Bits above `have` are zero or those same
// bytes, so a refill may load bytes again.
struct HuffmanTable::Cursor {
  std::uint64_t buffer = 0;
  unsigned have = 0;
  std::size_t next = 0;
  std::uint8_t* out = nullptr;
  std::size_t produced = 0;

  std::size_t Taken() const { return next * 8 - have; }
};

inline bool HuffmanTable::Emit(std::uint32_t entry, Cursor& c) {
  const std::uint32_t count = (entry >> kCountShift) & 3;
  if (count == 0) return false;
  // All four bytes of the word: those past the symbols are overwritten next
  // or lie in the room behind the output.
  std::uint32_t symbols = entry >> kValueShift;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  symbols = __builtin_bswap32(symbols);
#endif
  std::memcpy(c.out + c.produced, &symbols, sizeof symbols);
  c.produced += count;
  c.buffer >>= entry & kBitsMask;
  c.have -= entry & kBitsMask;
  return true;
}

bool HuffmanTable::FinishLongCode(std::uint32_t entry, const std::uint8_t* in,
                                  std::uint32_t bitCount, Cursor& c) const {
  c.buffer >>= kFirstLevelBits;
  c.have -= kFirstLevelBits;
  return Walk((entry >> kValueShift) & 0xFFFF, in, bitCount, c);
}

bool HuffmanTable::Walk(std::uint32_t node, const std::uint8_t* in, std::uint32_t bitCount,
                        Cursor& c) const {
  while (c.Taken() < bitCount) {
    if (c.have == 0) {
      c.buffer |= static_cast<std::uint64_t>(in[c.next++]);
      c.have = 8;
    }
    node = nodes_[node].child[c.buffer & 1];
    c.buffer >>= 1;
    --c.have;
    if (nodes_[node].leaf) {
      c.out[c.produced++] = nodes_[node].symbol;
      return true;
    }
  }
  return false;
}

inline bool HuffmanTable::FastStep(const std::uint8_t* in, std::uint32_t bitCount,
                                   Cursor& c) const {
  // Eight whole bytes remain at in[next], so every bit this refill brings
  // lies before the last byte and within bitCount; at least 56 bits are
  // held after it, enough for five lookups.
  constexpr int kLookups = 56 / kFirstLevelBits;
  const std::uint32_t* table = first_.data();
  c.buffer |= Load64(in + c.next) << c.have;
  c.next += (63 - c.have) >> 3;
  c.have |= 56;
  for (int k = 0; k < kLookups; ++k) {
    const std::uint32_t e = table[c.buffer & kTableMask];
    if (!Emit(e, c)) return FinishLongCode(e, in, bitCount, c);
  }
  return true;
}

bool HuffmanTable::SafeStep(const std::uint8_t* in, std::uint32_t bitCount, Cursor& c) const {
  const std::size_t taken = c.Taken();
  if (taken >= bitCount) return false;
  const std::size_t byteCount = (static_cast<std::size_t>(bitCount) + 7) / 8;
  while (c.have < 56 && c.next < byteCount) {
    c.buffer |= static_cast<std::uint64_t>(in[c.next++]) << c.have;
    c.have += 8;
  }
  if (bitCount - taken >= kFirstLevelBits) {
    const std::uint32_t e = first_[c.buffer & kTableMask];
    return Emit(e, c) || FinishLongCode(e, in, bitCount, c);
  }
  return Walk(0, in, bitCount, c);
}

std::size_t HuffmanTable::Decode(const std::uint8_t* in, std::uint32_t bitCount,
                                 std::uint8_t* out) const {
  if (nodes_.empty()) return 0;
  const std::size_t byteCount = (static_cast<std::size_t>(bitCount) + 7) / 8;
  // The loops below work on copies of the cursors: the output's byte
  // stores could otherwise stand for any field of a cursor in memory.
  Cursor a;
  a.out = out;
  if (byteCount >= kSplitBytes) {
    // Each lookup waits for the one before it. A second decoding, started
    // at a guess in the middle, keeps the processor busy meanwhile: a
    // prefix code falls into step with the true one after a few codes, and
    // the first decoding, reaching the middle, takes the second's output
    // from the first place where both stand at the end of a code. The
    // second marks the ends of its first lookups; the first, whose ends of
    // codes are all the true ones, goes one code at a time near them. If
    // they never meet there, the first decodes on alone and nothing of the
    // guess is used.
    const std::size_t middle = byteCount / 2;
    const std::size_t spareRoom = OutputRoom(static_cast<std::uint32_t>(bitCount - middle * 8));
    std::unique_ptr<std::uint8_t[]> spare(new (std::nothrow) std::uint8_t[spareRoom]);
    if (spare) {
      Cursor b;
      b.next = middle;
      b.out = spare.get();
      struct Mark {
        std::size_t taken, produced;
      } marks[kMarks];
      std::size_t markCount = 0;
      bool bMore = true;
      while (markCount < kMarks && (bMore = SafeStep(in, bitCount, b)))
        marks[markCount++] = Mark{b.Taken(), b.produced};
      // The first goes in steps while they cannot pass the first mark.
      const std::size_t aStop = middle - kGuardBytes - 8;
      {
        Cursor la = a, lb = b;
        while (bMore && la.next <= aStop && lb.next + 8 <= byteCount) {
          FastStep(in, bitCount, la);
          bMore = FastStep(in, bitCount, lb);
        }
        while (la.next <= aStop) FastStep(in, bitCount, la);
        a = la;
        b = lb;
      }
      const std::size_t lookupBits = std::max<std::size_t>(longest_, kFirstLevelBits);
      if (markCount > 0)
        while (a.Taken() + lookupBits < marks[0].taken && SafeStep(in, bitCount, a)) {
        }
      std::size_t m = 0;
      for (;;) {
        const std::size_t t = a.Taken();
        while (m < markCount && marks[m].taken < t) ++m;
        if (m == markCount) break;
        if (marks[m].taken == t) {
          Cursor lb = b;
          while (bMore && lb.next + 8 <= byteCount) bMore = FastStep(in, bitCount, lb);
          while (bMore) bMore = SafeStep(in, bitCount, lb);
          const std::size_t from = marks[m].produced;
          std::memcpy(out + a.produced, spare.get() + from, lb.produced - from);
          return a.produced + (lb.produced - from);
        }
        if (!Walk(0, in, bitCount, a)) return a.produced;
      }
    }
  }
  Cursor la = a;
  bool more = true;
  while (more && la.next + 8 <= byteCount) more = FastStep(in, bitCount, la);
  while (more) more = SafeStep(in, bitCount, la);
  return la.produced;
}

}  // namespace file
