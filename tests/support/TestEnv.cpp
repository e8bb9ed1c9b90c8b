/*
 * Gives a test process its own folder tree under /tmp and points the environment at it, so code
 * that looks up HOME or the XDG folders lands there. The path in g_scratch is the shared state:
 * InitScratch fills it once, ScratchDir and MakeTempDir build on it, and RemoveScratch deletes the
 * tree and empties it.
 */
#include "tests/support/TestEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testenv {

namespace {
std::string g_scratch;
std::atomic<int> g_counter{0};
}  // namespace

void InitScratch() {
  if (!g_scratch.empty()) return;
  // mkdtemp overwrites the six X's in place, so this must be a writable array.
  char tmpl[] = "/tmp/kestrune-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  g_scratch = dir;
  const std::string home = g_scratch + "/home";
  const std::string docs = home + "/Documents";
  const std::string run = g_scratch + "/run";
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(run);
  // The XDG rules want a runtime folder that only its owner can enter.
  chmod(run.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  // Mesa keeps its shader cache below the account's home from the password
  // database, not below HOME; both of its own settings point it here.
  const std::string cache = home + "/.cache";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
  setenv("TMPDIR", g_scratch.c_str(), 1);
  // Headless unless the caller asked otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void RemoveScratch() {
  // Any value of KES_KEEP_SCRATCH, even an empty one, keeps the folder.
  if (g_scratch.empty() || std::getenv("KES_KEEP_SCRATCH")) return;
  // With an error code, a failed removal does not throw, and the tests' result still stands.
  std::error_code ec;
  std::filesystem::remove_all(g_scratch, ec);
  g_scratch.clear();
}

const std::string& ScratchDir() {
  InitScratch();
  return g_scratch;
}

std::string MakeTempDir(const std::string& stem) {
  // One counter serves every stem: "tree" then "pack" give tree-0 and pack-1.
  std::string path = ScratchDir() + "/" + stem + "-" + std::to_string(g_counter++);
  std::filesystem::create_directories(path);
  return path;
}

std::string SourcePath(const std::string& relative) {
  return std::string(KES_SOURCE_DIR) + "/" + relative;
}

std::string ExePath() { return KES_EXE_PATH; }

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A missing file and an empty one both give an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// True for folders too; a dangling link counts as missing.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace testenv
