// Writes data packs for tests, fuzz seeds and benchmarks: a Huffman code
// built from the names and the coded contents, the code tree in pre-order,
// the entry records, then the contents; optionally appended to other bytes
// behind the pack marker.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <string>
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

class HuffmanCode {
 public:
  // A code for the bytes of `text`; at least two leaves, so the tree is full.
  explicit HuffmanCode(const std::string& text) {
    std::uint64_t freq[256] = {};
    for (unsigned char c : text) ++freq[c];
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

 private:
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

  Entry& Add(const std::string& path, const std::string& data, bool compressed = false) {
    entries_.push_back(Entry{path, data, compressed, -1});
    return entries_.back();
  }

  // The pack bytes; offsets are relative to the pack's first byte.
  std::string Build() const {
    std::string alphabet;
    for (const Entry& e : entries_) {
      alphabet += e.path;
      if (e.compressed) alphabet += e.data;
    }
    const HuffmanCode code(alphabet);

    struct Coded {
      std::string nameBits, body;
      std::uint32_t size;
    };
    std::vector<Coded> coded;
    std::size_t recordBytes = 0;
    for (const Entry& e : entries_) {
      Coded c;
      c.nameBits = code.Bits(e.path);
      if (e.compressed) {
        const std::string bits = code.Bits(e.data);
        c.body = PackBits(bits);
        c.size = e.bitsOverride >= 0 ? static_cast<std::uint32_t>(e.bitsOverride)
                                     : static_cast<std::uint32_t>(bits.size());
      } else {
        c.body = e.data;
        c.size = static_cast<std::uint32_t>(e.data.size());
      }
      recordBytes += 4 + (c.nameBits.size() + 7) / 8 + 12;
      coded.push_back(std::move(c));
    }
    const std::string tree = code.TreeBytes();
    Bytes out;
    out.Raw("kpack\x01\x02\x03").U32(static_cast<std::uint32_t>(entries_.size())).Raw(tree).U32(0xA5A5A5A5u);
    std::uint32_t offset = static_cast<std::uint32_t>(out.size() + recordBytes);
    for (std::size_t i = 0; i < coded.size(); ++i) {
      out.U32(static_cast<std::uint32_t>(coded[i].nameBits.size()))
          .Raw(PackBits(coded[i].nameBits))
          .U32(entries_[i].compressed ? 1 : 0)
          .U32(offset)
          .U32(coded[i].size);
      offset += static_cast<std::uint32_t>(coded[i].body.size());
    }
    for (const Coded& c : coded) out.Raw(c.body);
    return out.str();
  }

  // `host` (an executable, say) with the marker and the pack behind it.
  std::string AppendTo(const std::string& host) const { return host + Marker() + Build(); }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace testpack
