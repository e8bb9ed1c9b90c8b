// Case-blind, separator-blind file opening over POSIX.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Win32.h"

namespace {

// Any failure of stat counts as absent, a folder that may not be searched included, and a symbolic
// link counts by what it points to.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `name` must not be null, since std::string cannot be built from a null pointer; callers check
// that first. Each backslash becomes a separator, so a file with one in its own name cannot be
// reached through here.
std::string Slashed(const char* name) {
  std::string p(name);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// The entry of `folder` whose name equals `segment` ignoring case; the
// smallest such name, so the choice does not depend on directory order.
bool MatchSegment(const std::string& folder, const std::string& segment, std::string& found) {
  // An empty folder stands for the start of a relative path, which is the current directory.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, segment.c_str()) != 0) continue;
    // The order is by byte value, so of "Readme" and "README" the latter is taken. `found` is
    // compared only once an entry has been stored in it.
    if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

// Resolves `path` (slashes only) segment by segment. With `lastMayBeNew`, a
// last segment that matches nothing is kept as written.
bool Resolve(const std::string& path, bool lastMayBeNew, std::string& out) {
  std::string result;
  std::size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    result = "/";
    pos = 1;
  }
  // `pos` may equal the size: for "a/" the second round starts at 2 with an empty last segment and
  // is refused, as are "/" and an empty path.
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    const bool last = end == std::string::npos;
    if (last) end = path.size();
    const std::string segment = path.substr(pos, end - pos);
    pos = end + 1;
    if (segment.empty()) {
      if (last) return false;  // a name ending in a separator names no file
      // Doubled separators collapse, so "a//b" resolves like "a/b".
      continue;
    }
    const std::string folder = result.empty() ? std::string() : result;
    std::string join = folder.empty() ? segment
                       : (folder.back() == '/' ? folder + segment : folder + "/" + segment);
    // A segment that exists as written wins over other spellings, and there is no going back: with
    // both "data" and "Data" present, "data/x" is looked for in "data" alone.
    if (segment != "." && segment != ".." && !Exists(join)) {
      std::string found;
      if (MatchSegment(folder, segment, found)) {
        join = folder.empty() ? found : (folder.back() == '/' ? folder + found : folder + "/" + found);
      } else if (!(last && lastMayBeNew)) {
        // A missing folder in the middle fails even with `lastMayBeNew`; only the final name may
        // be new.
        return false;
      }
    }
    // The next segment is searched under the spelling found on disk: "SAVE/a.dat" goes on inside
    // "Save" if that is the folder's name.
    result = join;
    if (last) break;
  }
  out = result;
  return !out.empty();
}

// "r+" needs an existing file, so it is not among the modes that may keep an unmatched name.
bool CreatesFile(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

std::FILE* OpenFileNotFolder(const std::string& target, const char* mode) {
  // Opening a folder for reading can succeed in fopen, hence the test before it.
  if (IsDirectory(target)) return nullptr;
  std::FILE* f = std::fopen(target.c_str(), mode);
  if (!f) return nullptr;
  // The name may have been swapped for a folder between the test and the open.
  struct stat st;
  // fstat asks about the file actually opened, whatever its name denotes by now.
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
  // "a/b/c" gives "a/b", and "/a" gives "/" rather than an empty string.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is on the disk only once the folder that holds the name is.
bool SyncFolderOf(const std::string& path) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool synced = fsync(folder) == 0;
  close(folder);
  return synced;
}

}  // namespace

// The result may be a folder; callers that want a file test for that themselves.
std::string PlatformResolvePath(const char* name) {
  if (!name || !*name) return std::string();
  const std::string path = Slashed(name);
  if (Exists(path)) return path;
  std::string out;
  return Resolve(path, false, out) ? out : std::string();
}

std::FILE* PlatformOpenFile(const char* name, const char* mode) {
  if (!name || !*name || !mode || !*mode) return nullptr;
  const std::string path = Slashed(name);
  std::string target;
  // This holds for creating modes too: writing "GAME.DAT" where "Game.dat" exists opens that file
  // instead of making a second one.
  if (Exists(path)) {
    target = path;
  } else if (!Resolve(path, CreatesFile(mode), target)) {
    return nullptr;
  }
  return OpenFileNotFolder(target, mode);
}

std::FILE* PlatformOpenExactFile(const char* name, const char* mode) {
  if (!name || !*name || !mode || !*mode) return nullptr;
  return OpenFileNotFolder(Slashed(name), mode);
}

bool PlatformReplaceExactFile(const char* from, const char* to) {
  if (!from || !*from || !to || !*to) return false;
  const std::string source = Slashed(from), target = Slashed(to);
  if (IsDirectory(source) || IsDirectory(target)) return false;
  // False can also mean that the rename took place and only the sync failed, so `from` may already
  // be gone. The file's own bytes are not flushed here; PlatformFlushFile does that while the
  // stream is open.
  return rename(source.c_str(), target.c_str()) == 0 && SyncFolderOf(target);
}

bool PlatformDeleteExactFile(const char* name) {
  if (!name || !*name) return false;
  const std::string path = Slashed(name);
  return !IsDirectory(path) && unlink(path.c_str()) == 0;
}

bool PlatformFlushFile(std::FILE* file) {
  // The stream's buffer has to reach the system first, because fsync knows nothing of bytes still
  // held in it.
  if (!file || std::fflush(file) != 0) return false;
  return fsync(fileno(file)) == 0;
}

std::size_t PlatformReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t bytes) {
  const int fd = file ? fileno(file) : -1;
  if (fd < 0 || !buffer) return 0;
  std::size_t done = 0;
  // pread may deliver less than asked: if 6 of 10 bytes arrive, the next round asks for 4 at
  // offset + 6.
  while (done < bytes) {
    const ssize_t got = pread(fd, static_cast<std::uint8_t*>(buffer) + done, bytes - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file; an error also ends the loop, and the bytes read before it still
    // count.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

const std::uint8_t* PlatformMapFile(std::FILE* file, std::uint64_t offset, std::size_t minimum,
                                    std::size_t maximum, std::size_t* bytes, void** base,
                                    std::size_t* length) {
  if (!file || !bytes || !base || !length) return nullptr;
  const int fd = fileno(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return nullptr;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // This also keeps `size - offset` below from wrapping around.
  if (offset >= size) return nullptr;
  const std::uint64_t count = std::min<std::uint64_t>(size - offset, maximum);
  if (count < minimum) return nullptr;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return nullptr;
  // mmap takes only page-aligned offsets. With 4096-byte pages, a size of 10000, an offset of 5000
  // and a large maximum, count is 5000, start 4096 and span 904 + 5000 = 5904; the caller gets map
  // + 904.
  const std::uint64_t start = offset - offset % static_cast<std::uint64_t>(page);
  const std::size_t span = static_cast<std::size_t>(offset - start + count);
  void* map = mmap(nullptr, span, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
  if (map == MAP_FAILED) return nullptr;
  *bytes = static_cast<std::size_t>(count);
  *base = map;
  *length = span;
  return static_cast<const std::uint8_t*>(map) + (offset - start);
}

// Takes the base and length handed out by PlatformMapFile, not the pointer it returned, which may
// lie inside a page.
void PlatformUnmapFile(void* base, std::size_t length) {
  if (base) munmap(base, length);
}

BOOL DeleteFileA(const char* path) {
  // A null or empty path resolves to an empty string and so ends in FALSE.
  const std::string target = PlatformResolvePath(path);
  if (target.empty() || IsDirectory(target)) return FALSE;
  return unlink(target.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  const std::string source = PlatformResolvePath(from);
  if (source.empty() || !to || !*to) return FALSE;
  std::string target;
  const std::string slashed = Slashed(to);
  if (Exists(slashed))
    target = slashed;
  else if (!Resolve(slashed, true, target))
    return FALSE;
  if (IsDirectory(target)) return FALSE;
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    if (rename(source.c_str(), target.c_str()) != 0) return FALSE;
  } else {
    // A second name, then the first one goes: the link fails when the
    // target exists, so nothing is ever replaced.
    if (link(source.c_str(), target.c_str()) != 0) return FALSE;
    unlink(source.c_str());
  }
  // As the move is already done here, FALSE from a failed sync does not mean the source is still
  // in place.
  if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncFolderOf(target)) return FALSE;
  return TRUE;
}
