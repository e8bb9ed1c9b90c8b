/*
 * Builds the path one level at a time, since CreateDirectoryA makes only the last folder; a folder
 * that already exists merely makes that call fail.
 */
#include "framework/Documents.h"

#include "platform/Win32.h"

const char* g_MakerFolder = "ZELT";

std::string GetDocumentsPath(const char* subfolder) {
  char docs[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, docs) != S_OK) return "Data";
  std::string path = docs;
  path += '/';
  path += g_MakerFolder ? g_MakerFolder : "";
  CreateDirectoryA(path.c_str(), nullptr);
  path += '/';
  path += subfolder ? subfolder : "";
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}
