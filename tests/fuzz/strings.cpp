// Fuzz target: a string file (UTF-16 "key;text" lines) read into a table
// twice, the second time over what the first left; then keys looked up, those
// the file may hold and others, and the input's bytes turned into a narrow
// text with its bars as line feeds.
#include <cstdint>
#include <string>

#include "framework/StringTable.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzzfiles::kMaxInput) return 0;
  fuzzfiles::Write("input.txt", data, size);
  StringTable table;
  table.LoadLocalisation("input.txt");
  table.LoadLocalisation("input.txt");
  volatile std::size_t sum = table.Count();
  // Keys the file may have made: the low bytes of the units up to the
  // first ';' of each line (the first unit is the byte-order mark).
  std::string key;
  for (std::size_t i = 2; i + 1 < size && i < 4096; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == u'\n' || unit == u';') {
      const char16_t* text = table.GetString(key.c_str());
      for (const char16_t* p = text; *p; ++p) sum = sum + *p;
      key.clear();
    } else if (unit >= 32 && unit != u'|') {
      key += static_cast<char>(unit & 0xFF);
    }
  }
  for (const char* missing : {"", "ID_URL", "\x80\xFF key that is not there"})
    sum = sum + table.GetString(missing)[0] + table.Has(missing);
  sum = sum + CopyReplacingBars(fuzzfiles::Text(data, size).c_str()).size();
  (void)sum;
  return 0;
}
