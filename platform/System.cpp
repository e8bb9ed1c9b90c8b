// System services: clocks, sleeping, paths, folders and debugger output.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/SdlWindow.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"

namespace {

std::atomic<std::int64_t (*)()> g_testCounter{nullptr};
std::atomic<std::int64_t> g_testFrequency{0};

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeDirectories(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (!IsDirectory(part)) mkdir(part.c_str(), 0755);
    }
  }
}

// "$HOME/Docs" style values of user-dirs.dirs.
std::string ExpandHome(const std::string& value, const std::string& home) {
  if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
  return value;
}

std::string UserDirsDocuments(const std::string& home) {
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    config = x;
  else
    config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    value = ExpandHome(value, home);
    // A value that is just $HOME means the user turned the folder off.
    if (!value.empty() && value != home && value != home + "/") return value;
  }
  return std::string();
}

}  // namespace

std::string PlatformRuntimeFolder() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r && IsDirectory(r)) return r;
  if (const char* t = std::getenv("TMPDIR"); t && *t && IsDirectory(t)) return t;
  return "/tmp";
}

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL QueryPerformanceCounter(std::int64_t* count) {
  if (!count) return FALSE;
  if (auto fn = g_testCounter.load()) {
    *count = fn();
    return TRUE;
  }
  *count = SteadyNanos();
  return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* frequency) {
  if (!frequency) return FALSE;
  *frequency = g_testCounter.load() ? g_testFrequency.load() : 1000000000;
  return TRUE;
}

DWORD timeGetTime() {
  return static_cast<DWORD>(static_cast<std::uint64_t>(SteadyNanos() / 1000000));
}

void OutputDebugStringA(const char* text) {
  static const bool enabled = std::getenv("KES_DEBUG_OUTPUT") != nullptr;
  if (enabled && text) std::fputs(text, stderr);
}

DWORD GetModuleFileNameA(HINSTANCE, char* path, DWORD size) {
  if (!path || size == 0) return 0;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) {
    path[0] = 0;
    return 0;
  }
  buf[n] = 0;
  const std::size_t len = static_cast<std::size_t>(n);
  if (len >= size) {
    // Cut like the original: the result is truncated and terminated.
    std::memcpy(path, buf, size - 1);
    path[size - 1] = 0;
    return size;
  }
  std::memcpy(path, buf, len + 1);
  return static_cast<DWORD>(len);
}

BOOL SetCurrentDirectoryA(const char* path) {
  return path && chdir(path) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryA(DWORD size, char* path) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return 0;
  const std::size_t len = std::strlen(buf);
  if (!path || len + 1 > size) return static_cast<DWORD>(len + 1);
  std::memcpy(path, buf, len + 1);
  return static_cast<DWORD>(len);
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path) return FALSE;
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return mkdir(p.c_str(), 0755) == 0 ? TRUE : FALSE;
}

HRESULT SHGetFolderPathA(HWND, int folder, void*, DWORD, char* path) {
  if (!path || folder != CSIDL_PERSONAL) return E_FAIL;
  std::string docs;
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) {
    docs = d;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return E_FAIL;
    docs = UserDirsDocuments(home);
    if (docs.empty()) docs = std::string(home) + "/Documents";
  }
  while (docs.size() > 1 && docs.back() == '/') docs.pop_back();
  // The shell's documents folder always exists; here it may not yet.
  MakeDirectories(docs);
  if (docs.size() >= static_cast<std::size_t>(MAX_PATH)) return E_FAIL;
  std::memcpy(path, docs.c_str(), docs.size() + 1);
  return S_OK;
}

namespace platformtest {
void SetClock(std::int64_t (*counter)(), std::int64_t frequency) {
  g_testFrequency = frequency;
  g_testCounter = counter;
}
}  // namespace platformtest
