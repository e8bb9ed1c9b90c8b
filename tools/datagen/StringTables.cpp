/*
 * Turns each text table from UTF-8 into little-endian UTF-16 with one byte-order mark. The source
 * folder is listed and sorted, then each file is read whole, decoded and checked in memory, and
 * only then is its output opened. So a badly encoded source leaves any earlier output as it was.
 */
#include "tools/datagen/StringTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace datagen {

namespace {

namespace fs = std::filesystem;

// UTF-8 to UTF-16 code units; false at the first byte that is not part of
// a well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF included).
bool ToUtf16(const std::string& text, std::vector<char16_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of bytes to follow; a stray continuation byte or
    // 0xF8 and above gives -1.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
    // The mask keeps the lead's payload: five, four or three bits for one, two or three further
    // bytes. E2 82 AC starts with 2 and ends as U+20AC.
    std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    static const std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      // Beyond 16 bits the value is split into a surrogate pair: U+1F600 leaves 0xF600, giving
      // D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool Convert(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without end-of-file, and is caught here.
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "datagen: can't read %s\n", from.c_str());
    return false;
  }
  std::vector<char16_t> units{u'\xFEFF'};
  if (!ToUtf16(text, units)) {
    std::fprintf(stderr, "datagen: %s is not UTF-8 text\n", from.c_str());
    return false;
  }
  // A source that carries a mark of its own keeps only the one written here.
  if (units.size() > 1 && units[1] == u'\xFEFF') units.erase(units.begin() + 1);
  // Binary mode keeps line ends as they are and stops any byte being expanded within a two-byte
  // unit.
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  for (char16_t u : units) {
    // Low byte first whatever the host's own order, so the mark comes out as FF FE.
    const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.write(bytes, 2);
  }
  if (!out) std::fprintf(stderr, "datagen: can't write %s\n", to.c_str());
  return static_cast<bool>(out);
}

}  // namespace

bool WriteStringTables(const std::string& sourceRoot, const std::string& outRoot) {
  const fs::path from = fs::path(sourceRoot) / "Data" / "Text";
  const fs::path to = fs::path(outRoot) / "Data" / "Text";
  std::error_code ec;
  fs::create_directories(to, ec);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(from, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  // A folder with no .txt file counts as a failure. Subfolders are not searched.
  if (ec || files.empty()) {
    std::fprintf(stderr, "datagen: no string tables in %s\n", from.c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  // Convert stands before the && so that the remaining files are still tried after one fails.
  for (const fs::path& f : files) ok = Convert(f, to / f.filename()) && ok;
  return ok;
}

}  // namespace datagen
