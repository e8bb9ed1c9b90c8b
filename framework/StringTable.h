// Displayed texts looked up by key, loaded from UTF-16 string files (one
// "key;text" a line). The panel manager owns the application's table.
#pragma once

#include <map>
#include <string>

class StringTable {
 public:
  // Adds the file's entries, replacing equal keys. False, and nothing
  // changed, when the file cannot be read.
  bool LoadLocalisation(const char* fileName);
  // The text of the key; for a missing key the key itself, widened byte by
  // byte into a buffer that the next miss overwrites.
  const char16_t* GetString(const char* key) const;
  bool Has(const char* key) const { return key && table_.count(key) != 0; }
  std::size_t Count() const { return table_.size(); }
  void Clear() { table_.clear(); }

 private:
  std::map<std::string, std::u16string> table_;
};

// The application's table, which the panel manager holds (and so makes on
// first use): model texts that begin with "$ID_" are looked up in it, and
// the configuration's string files load into it.
StringTable* GetStringTable();

// A copy of the text with every '|' turned into a line feed.
std::string CopyReplacingBars(const char* text);
