// The file functions: loose files first, then the data pack, with the
// storage's lock held around every pack operation.
#include "framework/File.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Application.h"
#include "framework/Storage.h"
#include "platform/FileSystem.h"
#include "platform/Win32.h"

namespace {

std::FILE* AsStream(FileHandle f) { return reinterpret_cast<std::FILE*>(f); }

// Holds the storage's lock, when there is a storage, for one operation.
class StorageLock {
 public:
  StorageLock() : storage_(file::GetStorage()) {
    if (storage_) storage_->Lock();
  }
  ~StorageLock() {
    if (storage_) storage_->Unlock();
  }
  StorageLock(const StorageLock&) = delete;
  StorageLock& operator=(const StorageLock&) = delete;
  // Whether `f` is an open pack handle; it becomes the current one.
  bool SelectPack(FileHandle f) { return storage_ && storage_->Select(f); }
  file::Storage* storage() const { return storage_; }

 private:
  file::Storage* storage_;
};

// A slot address that is not open (closed, or its pack is gone) is no stream.
bool IsStalePackHandle(FileHandle f) { return file::IsPackHandleSlot(f); }

void ReportRefusedPack(const char* name, const std::string& reason) {
  std::fprintf(stderr, "%s: the data pack is damaged (%s); reading loose files only\n", name,
               reason.c_str());
}

}  // namespace

FileHandle FileOpen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const std::size_t length = std::strlen(name);
  if (length > file::kMaxFileName) return nullptr;
  char buffer[file::kMaxFileName + 1];
  std::memcpy(buffer, name, length + 1);
  if (char* mark = std::strstr(buffer, "%%")) {
    const Application* app = GetApp();
    const char* language = app ? app->GetLanguage() : "EN";
    // The code fills both characters; a shorter one would cut the name.
    if (!language || !language[0] || !language[1]) return nullptr;
    mark[0] = language[0];
    mark[1] = language[1];
  }
  if (std::FILE* loose = PlatformOpenFile(buffer, mode)) return reinterpret_cast<FileHandle>(loose);
  StorageLock lock;
  if (!lock.storage()) return nullptr;
  return reinterpret_cast<FileHandle>(lock.storage()->OpenEntry(buffer));
}

std::int32_t FileRead(void* buffer, std::uint32_t elementSize, std::int32_t count, FileHandle file) {
  if (!file) return 0;
  StorageLock lock;
  if (lock.SelectPack(file)) return lock.storage()->Read(buffer, elementSize, count);
  if (IsStalePackHandle(file) || !buffer || elementSize == 0 || count <= 0) return 0;
  return static_cast<std::int32_t>(
      std::fread(buffer, elementSize, static_cast<std::size_t>(count), AsStream(file)));
}

FileView::FileView(FileHandle file, std::size_t minimum) {
  if (!file) return;
  StorageLock lock;
  if (lock.SelectPack(file)) {
    data_ = lock.storage()->View(minimum, &size_, &mapBase_, &mapLength_);
    return;
  }
  if (IsStalePackHandle(file)) return;
  std::FILE* stream = AsStream(file);
  const long at = std::ftell(stream);
  if (at < 0) return;
  data_ = PlatformMapFile(stream, static_cast<std::uint64_t>(at), minimum, SIZE_MAX, &size_,
                          &mapBase_, &mapLength_);
  if (!data_) size_ = 0;
}

FileView::~FileView() { PlatformUnmapFile(mapBase_, mapLength_); }

int FileSeek(FileHandle file, std::int32_t offset, int origin) {
  if (!file) return -1;
  StorageLock lock;
  if (lock.SelectPack(file)) return lock.storage()->Seek(offset, origin);
  if (IsStalePackHandle(file)) return -1;
  return std::fseek(AsStream(file), offset, origin);
}

std::int32_t FileTell(FileHandle file) {
  if (!file) return -1;
  StorageLock lock;
  if (lock.SelectPack(file)) return lock.storage()->Tell();
  if (IsStalePackHandle(file)) return -1;
  const long position = std::ftell(AsStream(file));
  // Positions are 32-bit here; one that does not fit is an error, not a wrap.
  if (position > INT32_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  return static_cast<std::int32_t>(position);
}

int FileClose(FileHandle file) {
  if (!file) return EOF;
  StorageLock lock;
  if (lock.SelectPack(file))
    return lock.storage()->Close(reinterpret_cast<file::PackHandle*>(file));
  if (IsStalePackHandle(file)) return EOF;
  return std::fclose(AsStream(file));
}

int FileError(FileHandle file) {
  if (!file) return 1;
  StorageLock lock;
  if (lock.SelectPack(file)) return 0;
  if (IsStalePackHandle(file)) return 1;
  return std::ferror(AsStream(file));
}

bool OpenEmbeddedPack() {
  char path[512];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A cut name would open some other file.
  if (length == 0 || length >= sizeof path) return false;
  return file::OpenAppendedPack(path);
}

bool OpenPack(const char* fileName) {
  file::Storage* storage = new file::Storage();
  file::SetStorage(storage);
  std::string error;
  if (!storage->Open(fileName, &error)) {
    if (!error.empty()) ReportRefusedPack(fileName, error);
    file::SetStorage(nullptr);
    return false;
  }
  return true;
}

void ClosePack() { file::SetStorage(nullptr); }

FileBuffer::FileBuffer(const char* name) {
  FileHandle f = FileOpen(name, "rb");
  if (!f) return;
  std::int32_t size = -1;
  if (FileSeek(f, 0, 2) == 0) size = FileTell(f);
  if (size < 0 || FileSeek(f, 0, 0) != 0) {
    FileClose(f);
    return;
  }
  data_ = new std::uint8_t[static_cast<std::size_t>(size) + kPadding];
  // A file that shrank since the tell keeps what could still be read.
  const std::int32_t got = size ? FileRead(data_, 1, size, f) : 0;
  size_ = static_cast<std::uint32_t>(got);
  data_[size_] = 10;
  // TinyXML steps over a whole UTF-8 sequence once it has seen its lead
  // byte, so a lead byte at the very end must still find zeros behind it.
  std::memset(data_ + size_ + 1, 0, kPadding - 1);
  FileClose(f);
}

FileBuffer::~FileBuffer() { delete[] data_; }
