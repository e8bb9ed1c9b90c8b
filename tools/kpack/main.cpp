// kes_pack: the game's data folder as one data pack.
//
//   kes_pack FOLDER PACK              writes the pack of every file below FOLDER
//   kes_pack FOLDER OUT --append EXE  writes a copy of EXE with the pack behind
//                                     the marker, executable like EXE; refused
//                                     when EXE holds a pack already
//   options: --skip NAME (a file or folder at the top of FOLDER left out,
//   as often as needed)
//
// Entry names are the paths below FOLDER with '/' between folders, lower-
// cased, since the program lower-cases the names it looks up. The contents of
// an entry are Huffman-coded when that makes them smaller; one code serves
// the names and every coded entry, so whether an entry is smaller coded
// depends on the others: the choice is made again with each new code until
// it settles. Files come in the order of their names, so one folder always
// gives the same pack.
//
// Links are followed as the program's own reads would follow them; an entry
// that cannot be stat'ed (a link in a loop or to nothing) is left out with a
// line on standard error. Files that together reach what a pack's 32-bit
// offsets can hold are refused before any of them is read; each file is
// read once, into the one buffer the pack is coded and written from.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/kpack/PackBuild.h"

namespace {

namespace fs = std::filesystem;

// The file's `size` bytes, in one read into one buffer; false when it does
// not open or holds fewer.
bool ReadWhole(const fs::path& path, std::uint64_t size, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.resize(static_cast<std::size_t>(size));
  const bool whole = std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return whole;
}

// A file the walk found, read once the walk has seen them all.
struct Found {
  fs::path path;
  std::string name;
  std::uint64_t size;
};

int Usage(const char* self) {
  std::fprintf(stderr, "usage: %s FOLDER PACK [--skip NAME]...\n"
                       "       %s FOLDER OUT --append EXE [--skip NAME]...\n",
               self, self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string host;
  std::set<std::string> skipped;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--append") && i + 1 < argc)
      host = argv[++i];
    else if (!std::strcmp(argv[i], "--skip") && i + 1 < argc)
      skipped.insert(argv[++i]);
    else if (argv[i][0] == '-')
      return Usage(argv[0]);
    else
      positional.push_back(argv[i]);
  }
  if (positional.size() != 2) return Usage(argv[0]);
  const fs::path folder = positional[0];
  const std::string out = positional[1];

  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "kes_pack: not a folder: %s\n", folder.c_str());
    return 1;
  }
  std::vector<Found> found;
  std::uint64_t total = 0;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(folder);
    if (skipped.count(relative.begin()->string())) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code statError;
    const fs::file_status status = it->status(statError);
    std::uint64_t size = 0;
    if (!statError && fs::is_regular_file(status)) size = it->file_size(statError);
    if (statError) {
      std::fprintf(stderr, "kes_pack: left out %s: %s\n", it->path().c_str(),
                   statError.message().c_str());
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    total += size;
    if (total >= kpack::kMaxPackBytes) {
      std::fprintf(stderr,
                   "kes_pack: with %s the files take %llu bytes, more than a pack's offsets can "
                   "reach (%llu)\n",
                   it->path().c_str(), static_cast<unsigned long long>(total),
                   static_cast<unsigned long long>(kpack::kMaxPackBytes));
      return 1;
    }
    found.push_back(Found{it->path(), relative.generic_string(), size});
  }
  if (ec) {
    std::fprintf(stderr, "kes_pack: cannot walk %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<kpack::File> files;
  files.reserve(found.size());
  for (Found& f : found) {
    kpack::File file;
    file.name = std::move(f.name);
    if (!ReadWhole(f.path, f.size, file.data)) {
      std::fprintf(stderr, "kes_pack: cannot read %s\n", f.path.c_str());
      return 1;
    }
    files.push_back(std::move(file));
  }

  std::string refused;
  const kpack::Pack pack = kpack::Build(std::move(files), &refused);
  if (!refused.empty()) {
    std::fprintf(stderr, "kes_pack: %s\n", refused.c_str());
    return 1;
  }

  // With --append: the program and the marker, the pack behind them.
  std::string head;
  if (!host.empty()) {
    std::string program;
    const std::uint64_t size = fs::file_size(host, ec);
    if (ec || !ReadWhole(host, size, program)) {
      std::fprintf(stderr, "kes_pack: cannot read %s\n", host.c_str());
      return 1;
    }
    if (kpack::HoldsMarker(program)) {
      std::fprintf(stderr, "kes_pack: %s holds a pack already; it would be read, not this one\n",
                   host.c_str());
      return 1;
    }
    head = kpack::AppendTo(program, std::string());
    // The program reads the offsets from the start of its own file.
    if (head.size() + pack.bytes > kpack::kMaxPackBytes) {
      std::fprintf(stderr, "kes_pack: behind %s the pack passes what its offsets can reach\n",
                   host.c_str());
      return 1;
    }
  }
  {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    kpack::Write(pack, file);
    file.close();
    if (!file) {
      std::fprintf(stderr, "kes_pack: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  if (!host.empty()) {
    struct stat st;
    if (stat(host.c_str(), &st) == 0) chmod(out.c_str(), st.st_mode & 07777);
  }
  std::printf("%s: %zu entries, %zu coded, %llu bytes of %llu\n", out.c_str(), pack.entries,
              pack.coded, static_cast<unsigned long long>(pack.bytes),
              static_cast<unsigned long long>(pack.plainBytes));
  return 0;
}
