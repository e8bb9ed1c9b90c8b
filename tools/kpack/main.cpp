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
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kpack/PackBuild.h"

namespace {

namespace fs = std::filesystem;

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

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
  std::vector<kpack::File> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(folder);
    if (skipped.count(relative.begin()->string())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    kpack::File f;
    f.name = relative.generic_string();
    if (!ReadWhole(it->path(), f.data)) {
      std::fprintf(stderr, "kes_pack: cannot read %s\n", it->path().c_str());
      return 1;
    }
    files.push_back(std::move(f));
  }
  if (ec) {
    std::fprintf(stderr, "kes_pack: cannot walk %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }

  std::string refused;
  const kpack::Pack pack = kpack::Build(std::move(files), &refused);
  if (!refused.empty()) {
    std::fprintf(stderr, "kes_pack: %s\n", refused.c_str());
    return 1;
  }

  std::string bytes = pack.bytes;
  if (!host.empty()) {
    std::string program;
    if (!ReadWhole(host, program)) {
      std::fprintf(stderr, "kes_pack: cannot read %s\n", host.c_str());
      return 1;
    }
    if (kpack::HoldsMarker(program)) {
      std::fprintf(stderr, "kes_pack: %s holds a pack already; it would be read, not this one\n",
                   host.c_str());
      return 1;
    }
    bytes = kpack::AppendTo(program, pack.bytes);
  }
  if (!WriteWhole(out, bytes)) {
    std::fprintf(stderr, "kes_pack: cannot write %s\n", out.c_str());
    return 1;
  }
  if (!host.empty()) {
    struct stat st;
    if (stat(host.c_str(), &st) == 0) chmod(out.c_str(), st.st_mode & 07777);
  }
  std::printf("%s: %zu entries, %zu coded, %zu bytes of %zu\n", out.c_str(), pack.entries,
              pack.coded, pack.bytes.size(), pack.plainBytes);
  return 0;
}
