// The base of everything saved to a binary file: one file open at a time,
// numbers and strings written little-endian byte by byte. A written file
// takes the place of the old one only when it is whole, so a save that fails
// half way leaves the previous file as it was. Paths are taken exactly as
// written: a name that differs from a file's only in letter case is
// another file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Saver {
 public:
  Saver() = default;
  // Closes an open file; a file being written is then dropped, the old one
  // kept.
  virtual ~Saver();
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  // "rb"; the file's size then bounds every read.
  virtual bool OpenRead(const std::string& path);
  // The bytes go to a new file beside the path (the path with ".new"
  // behind it), which Close puts in the path's place.
  virtual bool OpenWrite(const std::string& path);
  // False when no file is open, and for a written file when some byte did
  // not reach the disk or the file could not take the old one's place; the
  // old file then stays whole and the new one is removed.
  virtual bool Close();
  // Closes a file being written without putting it in the old one's place.
  void Abandon();

  // Each read is false when no file is open or when the file ends before
  // the value does; the value is then 0 (an empty string), and the reader
  // is past the end (IsShort).
  virtual bool ReadByte(std::uint8_t* out);
  virtual bool ReadFloat(float* out);
  // 4 bytes; any nonzero value is true.
  virtual bool ReadBool(std::uint8_t* out);
  // A u32 length, then that many bytes; a length beyond the bytes left
  // reads nothing.
  virtual bool ReadString(std::string& out);
  virtual bool ReadInt(std::int32_t* out);
  virtual bool ReadUInt(std::uint32_t* out);
  // Each write is false when no file is open. A write that the system
  // refuses shows in Close.
  virtual bool WriteCString(const char* text);  // null writes length 0
  virtual bool WriteByte(std::uint8_t value);
  virtual bool WriteFloat(float value);
  virtual bool WriteBool(std::uint8_t value);  // 1 or 0, 4 bytes
  virtual bool WriteString(const std::string& text);
  virtual bool WriteInt(std::int32_t value);
  virtual bool WriteUInt(std::uint32_t value);

  bool IsOpen() const { return file_ != nullptr; }
  // Bytes between the read position and the end of a file opened for
  // reading; 0 otherwise.
  std::int64_t BytesLeft() const { return left_; }
  // Some read since the open wanted more bytes than were left.
  bool IsShort() const { return short_; }

 private:
  bool ReadBytes(std::uint8_t* out, std::size_t n);
  bool WriteBytes(const std::uint8_t* bytes, std::size_t n);
  bool ReadWord(std::uint32_t* out);
  bool WriteWord(std::uint32_t value);

  std::FILE* file_ = nullptr;
  std::string target_;   // the file a written one replaces; empty when reading
  std::string written_;  // the new file beside it
  std::int64_t left_ = 0;
  bool short_ = false;
};
