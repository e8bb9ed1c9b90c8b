// Fuzz target: a pack, standalone and behind the marker, opened and every
// entry it lists opened, sought, read and seen in place through the file
// functions. Every coded entry must read as the bit-serial decoding of its
// stored bits, and the input itself, as a string of code bits, must decode
// alike through the pack's tables and bit by bit.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/File.h"
#include "framework/HuffmanTable.h"
#include "framework/Storage.h"
#include "tests/support/HuffmanOracle.h"
#include "tests/support/PackWriter.h"

namespace {

void WriteBytes(const char* path, const std::string& prefix, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

struct Listed {
  std::string path;
  const file::PackEntry* entry;
  bool opensItself;  // a lookup of the path finds this entry and no other
};

void CollectPaths(const file::PackDirectory& dir, const std::string& prefix,
                  std::vector<Listed>& out) {
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const file::PackEntry& e = dir.entries[i];
    const std::string path = prefix + e.name;
    // Lookups lower-case the name and take the first entry of a name.
    bool itself = path.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    for (std::size_t j = 0; j < i && itself; ++j) itself = dir.entries[j].name != e.name;
    out.push_back(Listed{path, &e, itself});
  }
  for (const file::PackDirectory& d : dir.subdirectories) CollectPaths(d, prefix + d.name + "/", out);
}

// The entry's stored code bits decoded one by one, from the pack file itself.
std::string OracleContents(const char* packPath, const file::PackEntry& e) {
  std::string bytes((static_cast<std::size_t>(e.size) + 7) / 8, '\0');
  std::FILE* f = std::fopen(packPath, "rb");
  if (!f) __builtin_trap();
  const bool read = std::fseek(f, static_cast<long>(e.offset), SEEK_SET) == 0 &&
                    std::fread(&bytes[0], 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) __builtin_trap();  // the header check promised the bits are there
  return testpack::OracleDecode(*file::GetStorage()->GetCodeTree(),
                                reinterpret_cast<const std::uint8_t*>(bytes.data()), e.size);
}

// The input as code bits, whole and cut inside its last byte.
void CompareDecoders(const std::uint8_t* data, std::size_t size) {
  const file::HuffmanNode* tree = file::GetStorage()->GetCodeTree();
  if (!tree || size == 0) return;
  file::HuffmanTable table;
  table.Build(*tree);
  for (std::size_t cut : {0, 3}) {
    const std::uint32_t bits = static_cast<std::uint32_t>(size * 8 - cut);
    std::vector<std::uint8_t> out(table.OutputRoom(bits));
    const std::size_t n = table.Decode(data, bits, out.data());
    if (n >= out.size() ||
        std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)) !=
            testpack::OracleDecode(*tree, data, bits))
      __builtin_trap();
  }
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

void ReadEverything(const char* packPath, const std::uint8_t* data, std::size_t dataSize) {
  file::Storage* storage = file::GetStorage();
  if (!storage) return;
  CompareDecoders(data, dataSize);
  std::vector<Listed> listed;
  CollectPaths(storage->GetRoot(), "", listed);
  std::vector<FileHandle> open;
  char buffer[97];
  for (const Listed& item : listed) {
    const std::string& path = item.path;
    FileHandle f = OpenInPack(path);
    if (!f) continue;
    FileSeek(f, 0, 2);
    const std::int32_t size = FileTell(f);
    FileSeek(f, -5, 2);
    FileRead(buffer, 3, 5, f);
    FileSeek(f, 0, 0);
    std::string contents;
    for (std::int32_t n; (n = FileRead(buffer, 1, sizeof buffer, f)) > 0;) contents.append(buffer, n);
    // The entry must read back its told size, and a coded one, when its path
    // finds it, as its bits decoded one by one.
    if (static_cast<std::int64_t>(contents.size()) != size) __builtin_trap();
    if (item.entry->compressed && item.opensItself &&
        contents != OracleContents(packPath, *item.entry))
      __builtin_trap();
    // Seen in place, the entry is what its reads gave.
    FileSeek(f, 0, 0);
    {
      const FileView view(f, 0);
      const bool same = view.GetData() && view.GetSize() == contents.size() &&
                        std::memcmp(view.GetData(), contents.data(), contents.size()) == 0;
      if (contents.empty() ? view.GetData() != nullptr : !same) __builtin_trap();
    }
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
  if (OpenPack("fuzz-pack.dat")) ReadEverything("fuzz-pack.dat", data, size);
  ClosePack();

  // The same bytes behind the marker of a would-be program.
  WriteBytes("fuzz-program", "program bytes P" + testpack::Marker(), data, size);
  if (file::OpenAppendedPack("fuzz-program")) ReadEverything("fuzz-program", data, size);
  ClosePack();
  return 0;
}
