// Fuzz target: a pack, standalone and behind the marker, opened and every
// entry it lists opened, sought and read through the file functions.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/File.h"
#include "framework/Storage.h"
#include "tests/support/PackWriter.h"

namespace {

void WriteBytes(const char* path, const std::string& prefix, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void CollectPaths(const file::PackDirectory& dir, const std::string& prefix,
                  std::vector<std::string>& out) {
  for (const file::PackEntry& e : dir.entries) out.push_back(prefix + e.name);
  for (const file::PackDirectory& d : dir.subdirectories) CollectPaths(d, prefix + d.name + "/", out);
}

// Opens through the pack only: the names come from the input, and a loose
// file of the same name (a device, say) is not what is being tested.
FileHandle OpenInPack(const std::string& name) {
  file::Storage* storage = file::GetStorage();
  storage->Lock();
  file::PackHandle* h = storage->OpenEntry(name.c_str());
  storage->Unlock();
  return reinterpret_cast<FileHandle>(h);
}

void ReadEverything() {
  file::Storage* storage = file::GetStorage();
  if (!storage) return;
  std::vector<std::string> paths;
  CollectPaths(storage->GetRoot(), "", paths);
  std::vector<FileHandle> open;
  char buffer[97];
  for (const std::string& path : paths) {
    FileHandle f = OpenInPack(path);
    if (!f) continue;
    FileSeek(f, 0, 2);
    const std::int32_t size = FileTell(f);
    FileSeek(f, -5, 2);
    FileRead(buffer, 3, 5, f);
    FileSeek(f, 0, 0);
    std::int64_t total = 0;
    for (std::int32_t n; (n = FileRead(buffer, 1, sizeof buffer, f)) > 0;) total += n;
    if (total != size) __builtin_trap();  // the entry must read back its told size
    FileSeek(f, size + 10, 0);
    if (FileRead(buffer, 1, 1, f) != 0) __builtin_trap();
    FileError(f);
    // Keep a few open so that handles interleave on the shared stream.
    if (open.size() < 8)
      open.push_back(f);
    else
      FileClose(f);
  }
  for (FileHandle f : open) {
    FileSeek(f, 1, 0);
    FileRead(buffer, 2, 7, f);
    FileClose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBytes("fuzz-pack.dat", std::string(), data, size);
  if (OpenPack("fuzz-pack.dat")) ReadEverything();
  ClosePack();

  // The same bytes behind the marker of a would-be program.
  WriteBytes("fuzz-program", "program bytes P" + testpack::Marker(), data, size);
  if (file::OpenAppendedPack("fuzz-program")) ReadEverything();
  ClosePack();
  return 0;
}
