// System services: clocks, sleeping, paths, folders and debugger output.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "platform/TestControl.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"

namespace {

// While null, the performance counter runs on the steady clock. A function set here replaces it,
// and g_testFrequency then gives its counts per second.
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
  // Makes each missing parent before its child: "/home/u/Docs" tries "/home", "/home/u" and then
  // the whole. Starting at 1 keeps a leading '/' from giving an empty part.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (!IsDirectory(part)) mkdir(part.c_str(), 0755);
    }
  }
}

// "$HOME/Docs" style values of user-dirs.dirs.
std::string ExpandHome(const std::string& value, const std::string& home) {
  // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; $HOME is replaced only at the very
  // start of the value.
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
  // Returns the first usable entry. An entry that is turned off does not end the search, and an
  // empty result leaves the caller to choose a default.
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // The quotes must go before ExpandHome, which would otherwise find '"' in front of $HOME.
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
  // A variable that names no existing folder is passed over like one that is not set.
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r && IsDirectory(r)) return r;
  if (const char* t = std::getenv("TMPDIR"); t && *t && IsDirectory(t)) return t;
  return "/tmp";
}

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL QueryPerformanceCounter(std::int64_t* count) {
  if (!count) return FALSE;
  // Loaded once, so the pointer tested is the one called even if SetClock changes it in between.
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
  // Played through the test channel, the program's seeds come from its clock
  // too, so that two runs of one script draw the same chips.
  if (testcontrol::IsOpen()) return testcontrol::Milliseconds();
  // Wraps to 0 after 2^32 milliseconds, about 49.7 days, so times are compared by unsigned
  // difference.
  return static_cast<DWORD>(static_cast<std::uint64_t>(SteadyNanos() / 1000000));
}

void OutputDebugStringA(const char* text) {
  // The environment is looked at on the first call only; any value turns the output on, even an
  // empty one.
  static const bool enabled = std::getenv("KES_DEBUG_OUTPUT") != nullptr;
  if (enabled && text) std::fputs(text, stderr);
}

DWORD GetModuleFileNameA(HINSTANCE, char* path, DWORD size) {
  if (!path || size == 0) return 0;
  char buf[4096];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) {
    path[0] = 0;
    return 0;
  }
  buf[n] = 0;
  const std::size_t len = static_cast<std::size_t>(n);
  // A path of exactly size characters is cut too, as its terminator needs room. With size 10 and a
  // path of 12, the caller gets 9 characters and the result 10.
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
  // Too small a buffer gives the size needed with the terminator, success the length without it.
  // For "/home/u", size 7 returns 8 and writes nothing; size 8 returns 7.
  if (!path || len + 1 > size) return static_cast<DWORD>(len + 1);
  std::memcpy(path, buf, len + 1);
  return static_cast<DWORD>(len);
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path) return FALSE;
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  // Makes one level only, and gives FALSE when the folder is already there.
  return mkdir(p.c_str(), 0755) == 0 ? TRUE : FALSE;
}

HRESULT SHGetFolderPathA(HWND, int folder, void*, DWORD, char* path) {
  if (!path || folder != CSIDL_PERSONAL) return E_FAIL;
  std::string docs;
  // The environment comes first, then the user's user-dirs.dirs, then "Documents" under HOME.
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
  // The caller passes no buffer size, so MAX_PATH, terminator included, is the limit.
  if (docs.size() >= static_cast<std::size_t>(MAX_PATH)) return E_FAIL;
  std::memcpy(path, docs.c_str(), docs.size() + 1);
  return S_OK;
}

namespace platformtest {
void SetClock(std::int64_t (*counter)(), std::int64_t frequency) {
  // Stored before the counter, so a reader that sees the new counter finds its frequency already
  // set.
  g_testFrequency = frequency;
  g_testCounter = counter;
}
}  // namespace platformtest

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, char16_t* out,
                        int outSize) {
  if (!text || (codePage != CP_ACP && codePage != CP_UTF8) || outSize < 0) return 0;
  // A negative length takes in the terminator, which is then converted and counted as well.
  const std::size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  int written = 0;
  auto put = [&](std::uint32_t unit) {
    // With outSize 0 nothing is written and the units are only counted, so a first call can size
    // the buffer for a second.
    if (outSize > 0) {
      if (written >= outSize) return false;
      out[written] = static_cast<char16_t>(unit);
    }
    ++written;
    return true;
  };
  // The least code that each sequence length may carry, by number of extra bytes. E0 80 80 would
  // decode to 0, below 0x800, and is refused as overlong.
  static const std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < n;) {
    const std::uint32_t lead = b[i];
    std::size_t extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2
                        : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    // Keeps the payload bits of the lead byte: five, four or three for one, two or three extra
    // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = lead & (0x7Fu >> (extra + 1));
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= n || (b[i + k] & 0xC0) != 0x80) {
        extra = 0;
        break;
      }
      code = (code << 6) | (b[i + k] & 0x3F);
    }
    if (extra > 0 && (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      extra = 0;
    // ASCII comes through here, and so does a byte that starts no valid sequence: it becomes the
    // unit of its own value, and reading goes on at the next byte. A lone E9 gives U+00E9.
    if (extra == 0) code = lead;
    if (code >= 0x10000) {
      // Splits a code above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // gives D83D and DE00.
      if (!put(0xD800 + ((code - 0x10000) >> 10)) || !put(0xDC00 + ((code - 0x10000) & 0x3FF))) return 0;
    } else if (!put(code)) {
      return 0;
    }
    i += 1 + extra;
  }
  return written;
}

namespace {

std::string Utf8Of(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) {
    std::uint32_t c = *p;
    // Looking at p[1] stays inside the text, since *p is not the terminator. D83D DE00 joins to
    // 0x1F600, and the extra step keeps the second half from being read again.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Empty(const char16_t* text) { return !text || !*text; }

// ShellExecute reports through an HINSTANCE that is really a number: above 32 is success, the rest
// are error codes.
HINSTANCE ShellResult(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, const char16_t* verb, const char16_t* file, const char16_t* parameters,
                        const char16_t* folder, int) {
  if (!Empty(verb) && Utf8Of(verb) != "open") return ShellResult(SE_ERR_NOASSOC);
  // The opener is given one argument, the target, so a call with parameters or a folder is refused
  // rather than run without them.
  if (!Empty(parameters) || !Empty(folder)) return ShellResult(SE_ERR_NOASSOC);
  if (Empty(file)) return ShellResult(ERROR_FILE_NOT_FOUND);
  std::string target = Utf8Of(file);
  char opener[] = "xdg-open";
  char* argv[] = {opener, &target[0], nullptr};
  pid_t pid = 0;
  extern char** environ;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
    return ShellResult(ERROR_FILE_NOT_FOUND);
  // The opener is not waited for; a thread of its own takes its exit, so
  // that no finished opener is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  // Says only that the opener was started; whether it could open the target is not known here.
  return ShellResult(33);
}
