// The file layer: every data file is read through these functions, which
// behave like the runtime's stream functions over a loose file (tried first,
// relative to the current folder) or an entry of the data pack.
#pragma once

#include <cstddef>
#include <cstdint>

// Either a loose file's stream or a pack handle; only the file layer can
// tell which.
struct FileObject;
using FileHandle = FileObject*;

// The first "%%" of the name becomes the application's two-letter language
// code ("EN" without an application). Null when the name is found neither
// loose nor in the pack, is longer than 511 characters, or needs a language
// code that is shorter than two letters.
FileHandle FileOpen(const char* name, const char* mode);
// Whole elements read, like fread.
std::int32_t FileRead(void* buffer, std::uint32_t elementSize, std::int32_t count, FileHandle file);
// 0 on success, like fseek; origin 0 start, 1 current, 2 end. A position
// before the start is refused.
int FileSeek(FileHandle file, std::int32_t offset, int origin);
std::int32_t FileTell(FileHandle file);
int FileClose(FileHandle file);
// The stream's error indicator, like ferror; always 0 for a pack handle.
int FileError(FileHandle file);

// The rest of a file opened for reading, from its position on, seen where it
// lies rather than read, when at least `minimum` bytes are left: a loose file's or a plainly
// stored entry's pages mapped, a coded entry's decoded bytes. For a reader
// that puts the bytes in an order of its own (rows turned, say) in one pass.
// Null data when fewer are left or the system cannot map them: the caller
// reads instead. The position does not move. The view ends before its file
// is closed.
class FileView {
 public:
  FileView(FileHandle file, std::size_t minimum);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  const std::uint8_t* GetData() const { return data_; }
  std::size_t GetSize() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapBase_ = nullptr;
  std::size_t mapLength_ = 0;
};

// The pack appended to the program's own file behind its marker; tried first.
bool OpenEmbeddedPack();
// A standalone pack file ("kp.dat").
bool OpenPack(const char* fileName);
void ClosePack();

// A file read whole, followed by a line feed and NULs so that text parsers
// may treat it as a C string ending in a line break.
class FileBuffer {
 public:
  explicit FileBuffer(const char* name);
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  bool IsLoaded() const { return data_ != nullptr; }
  std::uint8_t* GetData() const { return data_; }
  // Bytes of the file, without the added ones.
  std::uint32_t GetSize() const { return size_; }

  // The line feed and the NULs after the file's bytes: enough for the
  // longest UTF-8 sequence a parser may step over at the end.
  static constexpr std::size_t kPadding = 8;

 private:
  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};
