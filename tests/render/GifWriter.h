// A small GIF writer for the tests and the benchmark: a real LZW compressor
// (so strings, the KwKwK case, code-size steps and table clears all occur)
// and the file around it. No test framework needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

namespace gifwriter {
inline void PutU16LE(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
}  // namespace gifwriter

class BitWriter {
 public:
  void Put(int code, int size) {
    bits_ |= static_cast<std::uint64_t>(code) << held_;
    held_ += size;
    while (held_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      held_ -= 8;
    }
  }
  Bytes Finish() {
    if (held_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    held_ = 0;
    bits_ = 0;
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::uint64_t bits_ = 0;
  int held_ = 0;
};

// deferredClear: once the table is full, go on without a clear code (the
// decoder then adds no more strings until one comes).
inline Bytes LzwEncode(const Bytes& indexes, int minCodeSize, bool deferredClear = false) {
  BitWriter out;
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  int size = minCodeSize + 1;
  int next = clear + 2;
  std::map<std::pair<int, int>, int> strings;
  out.Put(clear, size);
  auto added = [&] {
    ++next;
    if (next - 1 == (1 << size) && size < 12) ++size;
  };
  if (!indexes.empty()) {
    int w = indexes[0];
    for (std::size_t i = 1; i < indexes.size(); ++i) {
      const int k = indexes[i];
      const auto found = strings.find({w, k});
      if (found != strings.end()) {
        w = found->second;
        continue;
      }
      out.Put(w, size);
      if (next < 4096) {
        strings[{w, k}] = next;
        added();
      } else if (!deferredClear) {
        out.Put(clear, size);
        strings.clear();
        size = minCodeSize + 1;
        next = clear + 2;
      }
      w = k;
    }
    out.Put(w, size);
    if (next < 4096) added();
  }
  out.Put(end, size);
  return out.Finish();
}

inline Bytes SubBlocks(const Bytes& data) {
  Bytes b;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
             data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  b.push_back(0);
  return b;
}

// A colour table of `entries` (a power of two from 2 to 256) colours.
inline Bytes ColourTable(const std::vector<std::uint32_t>& rgb) {
  Bytes b;
  for (std::uint32_t c : rgb) {
    b.push_back(static_cast<std::uint8_t>(c >> 16));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
    b.push_back(static_cast<std::uint8_t>(c));
  }
  return b;
}

inline std::uint8_t TableBits(std::size_t entries) {
  std::uint8_t bits = 0;
  while ((2u << bits) < entries) ++bits;
  return bits;
}

// Graphic-control extension naming a transparent index.
inline Bytes TransparentIndex(std::uint8_t index) { return {'!', 0xF9, 4, 0x01, 0, 0, index, 0}; }

struct Gif {
  std::string signature = "GIF89a";
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::vector<std::uint32_t> global;  // 0xRRGGBB entries; empty: none
  Bytes extensions;                   // written between the screen and the image
  std::int32_t imageWidth = -1;       // -1: the screen's
  std::int32_t imageHeight = -1;
  bool interlaced = false;
  std::vector<std::uint32_t> local;
  int minCodeSize = 2;
  Bytes indexes;  // in stored order
  Bytes lzw;      // the LZW bytes when not empty, else LzwEncode(indexes)
  bool deferredClear = false;

  Bytes File() const {
    using gifwriter::Append;
    using gifwriter::PutU16LE;
    Bytes b(signature.begin(), signature.end());
    b.resize(6, ' ');
    Bytes screen(7, 0);
    PutU16LE(screen, 0, static_cast<std::uint32_t>(screenWidth));
    PutU16LE(screen, 2, static_cast<std::uint32_t>(screenHeight));
    if (!global.empty()) screen[4] = static_cast<std::uint8_t>(0x80 | TableBits(global.size()));
    Append(b, screen);
    Append(b, ColourTable(global));
    Append(b, extensions);
    b.push_back(',');
    Bytes descriptor(9, 0);
    PutU16LE(descriptor, 4,
             static_cast<std::uint32_t>(imageWidth == -1 ? screenWidth : imageWidth));
    PutU16LE(descriptor, 6,
             static_cast<std::uint32_t>(imageHeight == -1 ? screenHeight : imageHeight));
    if (!local.empty()) descriptor[8] = static_cast<std::uint8_t>(0x80 | TableBits(local.size()));
    if (interlaced) descriptor[8] |= 0x40;
    Append(b, descriptor);
    Append(b, ColourTable(local));
    b.push_back(static_cast<std::uint8_t>(minCodeSize));
    Append(b, SubBlocks(lzw.empty() ? LzwEncode(indexes, minCodeSize, deferredClear) : lzw));
    b.push_back(';');
    return b;
  }
};

}  // namespace imagetest
