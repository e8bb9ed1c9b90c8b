#include "framework/StringTable.h"

#include "framework/File.h"
#include "gui/PanelManager.h"

bool StringTable::LoadLocalisation(const char* fileName) {
  FileBuffer file(fileName);
  if (!file.IsLoaded()) return false;
  const auto* bytes = static_cast<const unsigned char*>(file.GetData());
  const std::size_t units = file.GetSize() / 2;
  std::string key;
  std::u16string text;
  bool inText = false;
  bool pending = false;  // a key or text begun since the last line feed
  // The first unit is the byte-order mark.
  for (std::size_t i = 1; i < units; ++i) {
    const char16_t u = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (u == u';') {
      inText = true;
      pending = true;
    } else if (u == u'\n') {
      table_[key] = text;
      key.clear();
      text.clear();
      inText = false;
      pending = false;
    } else if (u == u'|') {
      pending = true;
      if (inText)
        text += u'\n';
      else
        key += '\n';
    } else if (u < 32) {
      // carriage returns, tabs and other control units are dropped
    } else if (inText) {
      text += u;
      pending = true;
    } else {
      key += static_cast<char>(u & 0xFF);
      pending = true;
    }
  }
  // A last line without its line feed still holds a text the file plainly
  // carries; keep it rather than lose it.
  if (pending) table_[key] = text;
  return true;
}

const char16_t* StringTable::GetString(const char* key) const {
  static std::u16string miss;
  if (key) {
    auto it = table_.find(key);
    if (it != table_.end()) return it->second.c_str();
  }
  miss.clear();
  for (const char* p = key ? key : ""; *p; ++p)
    miss += static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(*p)));
  return miss.c_str();
}

StringTable* GetStringTable() { return PanelManager::Instance()->GetStrings(); }

std::string CopyReplacingBars(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out)
    if (c == '|') c = '\n';
  return out;
}
