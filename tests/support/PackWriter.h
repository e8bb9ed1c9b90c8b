// Writes data packs for tests, fuzz seeds, benchmarks and the pack tool: a
// Huffman code built from the names and the coded contents, the code tree in
// pre-order, the entry records, then the contents; optionally appended to
// other bytes behind the pack marker. The contents are only counted and
// read, never copied, so a pack of large files takes little more memory
// than the files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <queue>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testpack {

// Little-endian byte assembly.
class Bytes {
 public:
  Bytes& U8(unsigned v) {
    s_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(v >> (8 * i));
    return *this;
  }
  Bytes& Raw(const std::string& b) {
    s_ += b;
    return *this;
  }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// The pack marker, put together at run time so that no test binary holds it
// in one piece either.
inline std::string Marker() {
  std::string m = "QBDLGJMF";
  for (char& c : m) c = static_cast<char>(c - 1);
  return m;
}

// Packs bits least significant first; returns the byte string.
inline std::string PackBits(const std::string& bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (1 << (i % 8)));
  return out;
}

// How often each byte value occurs in a text.
using ByteCounts = std::array<std::uint64_t, 256>;

inline void CountBytes(const std::string& text, ByteCounts& counts) {
  for (unsigned char c : text) ++counts[c];
}

class HuffmanCode {
 public:
  // A code for the bytes of `text`; at least two leaves, so the tree is full.
  explicit HuffmanCode(const std::string& text) : HuffmanCode(Counted(text)) {}
  // The same code, from how often each byte occurs.
  explicit HuffmanCode(const ByteCounts& freq) {
    std::vector<int> present;
    for (int s = 0; s < 256; ++s)
      if (freq[s]) present.push_back(s);
    for (int s = 0; present.size() < 2; ++s)
      if (!freq[s]) present.push_back(s);
    std::sort(present.begin(), present.end());

    struct Item {
      std::uint64_t weight;
      int order;
      int node;
    };
    auto later = [](const Item& a, const Item& b) {
      return a.weight != b.weight ? a.weight > b.weight : a.order > b.order;
    };
    std::priority_queue<Item, std::vector<Item>, decltype(later)> queue(later);
    int order = 0;
    for (int s : present) {
      nodes_.push_back(Node{-1, -1, s});
      queue.push(Item{freq[s], order++, static_cast<int>(nodes_.size()) - 1});
    }
    while (queue.size() > 1) {
      const Item a = queue.top();
      queue.pop();
      const Item b = queue.top();
      queue.pop();
      nodes_.push_back(Node{a.node, b.node, 0});
      queue.push(Item{a.weight + b.weight, order++, static_cast<int>(nodes_.size()) - 1});
    }
    root_ = queue.top().node;
    Assign(root_, "");
  }

  // The tree in the pack's pre-order form: 3 then both subtrees for an inner
  // node, 0 and the symbol for a leaf.
  std::string TreeBytes() const {
    std::string out;
    WriteTree(root_, out);
    return out;
  }
  // The code bits ('0'/'1') of a text.
  std::string Bits(const std::string& text) const {
    std::string bits;
    for (unsigned char c : text) bits += codes_.at(c);
    return bits;
  }
  const std::string& CodeOf(unsigned char c) const { return codes_.at(c); }
  // The bits the counted bytes take coded; each of them must have a code.
  std::uint64_t BitCount(const ByteCounts& counts) const {
    std::uint64_t bits = 0;
    for (int c = 0; c < 256; ++c)
      if (counts[static_cast<std::size_t>(c)])
        bits += counts[static_cast<std::size_t>(c)] * CodeOf(static_cast<unsigned char>(c)).size();
    return bits;
  }
  // The text coded into `out`, bits least significant first, as PackBits
  // lays out Bits(text), a piece at a time: a text of any size is coded
  // without a copy of it.
  void Write(const std::string& text, std::ostream& out) const {
    const std::string* codes[256] = {};
    for (const auto& [symbol, code] : codes_) codes[symbol] = &code;
    constexpr std::size_t kPiece = 1 << 16;
    std::string piece;
    piece.reserve(kPiece);
    unsigned byte = 0;
    int filled = 0;
    for (unsigned char c : text) {
      for (char bit : *codes[c]) {
        if (bit == '1') byte |= 1u << filled;
        if (++filled < 8) continue;
        piece.push_back(static_cast<char>(byte));
        byte = 0;
        filled = 0;
        if (piece.size() == kPiece) {
          out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
          piece.clear();
        }
      }
    }
    if (filled) piece.push_back(static_cast<char>(byte));
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }

 private:
  static ByteCounts Counted(const std::string& text) {
    ByteCounts counts{};
    CountBytes(text, counts);
    return counts;
  }
  struct Node {
    int left, right, symbol;
  };
  void Assign(int n, const std::string& prefix) {
    if (nodes_[n].left < 0) {
      codes_[static_cast<unsigned char>(nodes_[n].symbol)] = prefix;
      return;
    }
    Assign(nodes_[n].left, prefix + "0");
    Assign(nodes_[n].right, prefix + "1");
  }
  void WriteTree(int n, std::string& out) const {
    if (nodes_[n].left < 0) {
      out.push_back('\0');
      out.push_back(static_cast<char>(nodes_[n].symbol));
      return;
    }
    out.push_back('\3');
    WriteTree(nodes_[n].left, out);
    WriteTree(nodes_[n].right, out);
  }
  std::vector<Node> nodes_;
  int root_ = 0;
  std::map<unsigned char, std::string> codes_;
};

class PackWriter {
 public:
  struct Entry {
    std::string path;  // stored as given: '/' or '\' between folders
    std::string data;
    bool compressed = false;
    // Stored in place of the code's bit count (compressed entries only).
    long long bitsOverride = -1;
  };

  // The contents are kept, not copied, when they are handed over.
  Entry& Add(std::string path, std::string data, bool compressed = false) {
    entries_.push_back(Entry{std::move(path), std::move(data), compressed, -1});
    return entries_.back();
  }

  // The pack to `out`: offsets are relative to its first byte. The
  // contents go out from the entries as they are, coded a piece at a time.
  void Write(std::ostream& out) const {
    const Layout layout = Lay();
    out.write(layout.head.data(), static_cast<std::streamsize>(layout.head.size()));
    for (const Entry& e : entries_) {
      if (e.compressed)
        layout.code.Write(e.data, out);
      else
        out.write(e.data.data(), static_cast<std::streamsize>(e.data.size()));
    }
  }
  // The bytes Write gives.
  std::uint64_t Size() const {
    const Layout layout = Lay();
    return layout.head.size() + layout.bodyBytes;
  }
  // The pack bytes.
  std::string Build() const {
    std::ostringstream out;
    Write(out);
    return out.str();
  }

  // `host` (an executable, say) with the marker and the pack behind it.
  std::string AppendTo(const std::string& host) const { return host + Marker() + Build(); }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // The code, the header up to the first contents (the code tree and the
  // entry records), and what the contents take behind it.
  struct Layout {
    HuffmanCode code;
    std::string head;
    std::uint64_t bodyBytes = 0;
  };

  // From the byte counts alone: the code is built from the names and the
  // coded contents, and a coded entry's bit count follows from its counts.
  Layout Lay() const {
    ByteCounts alphabet{};
    std::vector<ByteCounts> counts(entries_.size(), ByteCounts{});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      CountBytes(entries_[i].path, alphabet);
      if (!entries_[i].compressed) continue;
      CountBytes(entries_[i].data, counts[i]);
      for (std::size_t c = 0; c < 256; ++c) alphabet[c] += counts[i][c];
    }
    Layout layout{HuffmanCode(alphabet), std::string(), 0};
    const HuffmanCode& code = layout.code;

    struct Record {
      std::string nameBits;
      std::uint32_t size;
      std::uint64_t bodyBytes;
    };
    std::vector<Record> records;
    std::size_t recordBytes = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      Record r;
      r.nameBits = code.Bits(e.path);
      if (e.compressed) {
        const std::uint64_t bits = code.BitCount(counts[i]);
        r.size = e.bitsOverride >= 0 ? static_cast<std::uint32_t>(e.bitsOverride)
                                     : static_cast<std::uint32_t>(bits);
        r.bodyBytes = (bits + 7) / 8;
      } else {
        r.size = static_cast<std::uint32_t>(e.data.size());
        r.bodyBytes = e.data.size();
      }
      recordBytes += 4 + (r.nameBits.size() + 7) / 8 + 12;
      records.push_back(std::move(r));
    }
    Bytes out;
    out.Raw("kpack\x01\x02\x03").U32(static_cast<std::uint32_t>(entries_.size())).Raw(code.TreeBytes()).U32(0xA5A5A5A5u);
    std::uint64_t offset = out.size() + recordBytes;
    for (std::size_t i = 0; i < records.size(); ++i) {
      out.U32(static_cast<std::uint32_t>(records[i].nameBits.size()))
          .Raw(PackBits(records[i].nameBits))
          .U32(entries_[i].compressed ? 1 : 0)
          .U32(static_cast<std::uint32_t>(offset))
          .U32(records[i].size);
      offset += records[i].bodyBytes;
    }
    layout.head = out.str();
    layout.bodyBytes = offset - layout.head.size();
    return layout;
  }

  std::vector<Entry> entries_;
};

}  // namespace testpack
