#include "audio/DataInclude.h"

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Log.h"

namespace {

// The file layer takes either separator and any letter case, and a name
// from the current folder with or without "./", so names that differ only
// in those name the same file.
std::string FileKey(const char* name) {
  while (name[0] == '.' && (name[1] == '/' || name[1] == '\\')) name += 2;
  std::string key;
  for (const char* p = name; *p; ++p) {
    char c = *p == '\\' ? '/' : *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key.push_back(c);
  }
  return key;
}

std::vector<std::string> g_including;

}  // namespace

bool IncludeDataFile(const char* name) {
  Application* app = GetApp();
  if (!name || !app) return false;
  const std::string key = FileKey(name);
  for (const std::string& open : g_including) {
    if (open == key) {
      Out_log("Data file is being loaded already:%s", name);
      return false;
    }
  }
  g_including.push_back(key);
  const bool loaded = app->LoadDataFile(name, nullptr);
  g_including.pop_back();
  return loaded;
}
