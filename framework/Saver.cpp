/*
 * Turns typed values into bytes and back over one stdio file. The typed reads end in ReadBytes,
 * which charges each value against left_, and the typed writes end in WriteBytes. An open file
 * with an empty target_ is being read, and one with a target_ is being written; Close and Abandon
 * choose their path by that. Both opens call Close first, so opening a second file commits a write
 * still in progress.
 */
#include "framework/Saver.h"

#include <cstring>

#include "platform/FileSystem.h"

namespace {
constexpr const char* kWrittenSuffix = ".new";
}  // namespace

// A write not closed by its owner is unfinished: the old file stays.
Saver::~Saver() { Abandon(); }

bool Saver::OpenRead(const std::string& path) {
  Close();
  file_ = PlatformOpenExactFile(path.c_str(), "rb");
  if (!file_) return false;
  left_ = 0;
  short_ = false;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long size = std::ftell(file_);
    // When ftell fails with -1, left_ stays 0 and the reads fail instead of running unbounded.
    if (size > 0) left_ = size;
  }
  std::fseek(file_, 0, SEEK_SET);
  return true;
}

bool Saver::OpenWrite(const std::string& path) {
  Close();
  // An empty target_ would make the written file look like one being read.
  if (path.empty()) return false;
  written_ = path + kWrittenSuffix;
  file_ = PlatformOpenExactFile(written_.c_str(), "wb");
  if (!file_) {
    written_.clear();
    return false;
  }
  target_ = path;
  // With 0 bytes left, a value read from a file being written is refused before fread.
  left_ = 0;
  short_ = false;
  return true;
}

void Saver::Abandon() {
  if (!file_) return;
  // Close calls back here only while target_ is set, so the two cannot recurse endlessly.
  if (target_.empty()) {
    Close();
    return;
  }
  std::fclose(file_);
  file_ = nullptr;
  PlatformDeleteExactFile(written_.c_str());
  target_.clear();
  written_.clear();
}

bool Saver::Close() {
  if (!file_) return false;
  if (target_.empty()) {
    std::fclose(file_);
    file_ = nullptr;
    left_ = 0;
    return true;
  }
  // The error indicator catches a refused write, the flush a full disk.
  if (std::ferror(file_) || !PlatformFlushFile(file_)) {
    Abandon();
    return false;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // The replace runs only after a successful fclose, so the old file is never swapped for one with
  // bytes still buffered.
  if (!closed || !PlatformReplaceExactFile(written_.c_str(), target_.c_str())) {
    PlatformDeleteExactFile(written_.c_str());
    target_.clear();
    written_.clear();
    return false;
  }
  target_.clear();
  written_.clear();
  return true;
}

// --- reading ---

bool Saver::ReadBytes(std::uint8_t* out, std::size_t n) {
  if (!file_) {
    std::memset(out, 0, n);
    return false;
  }
  if (static_cast<std::int64_t>(n) > left_ || std::fread(out, 1, n, file_) != n) {
    std::memset(out, 0, n);
    // Dropping the rest makes the failure stick: later values also read as 0, not as bytes from
    // the wrong position.
    left_ = 0;
    short_ = true;
    return false;
  }
  left_ -= static_cast<std::int64_t>(n);
  return true;
}

bool Saver::ReadWord(std::uint32_t* out) {
  std::uint8_t b[4];
  // A failed read has zeroed b, so the word comes out as 0.
  const bool ok = ReadBytes(b, 4);
  *out = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return ok;
}

bool Saver::ReadByte(std::uint8_t* out) { return ReadBytes(out, 1); }

bool Saver::ReadFloat(float* out) {
  std::uint32_t bits;
  const bool ok = ReadWord(&bits);
  std::memcpy(out, &bits, sizeof *out);
  return ok;
}

bool Saver::ReadBool(std::uint8_t* out) {
  std::uint32_t word;
  const bool ok = ReadWord(&word);
  *out = word != 0 ? 1 : 0;
  return ok;
}

bool Saver::ReadString(std::string& out) {
  out.clear();
  std::uint32_t length;
  if (!ReadWord(&length)) return false;
  // Checked before anything is allocated: a damaged length may ask for 4 GB.
  if (static_cast<std::int64_t>(length) > left_) {
    // left_ no longer counts the 4 length bytes: in a 10-byte file a first length of 7 exceeds the
    // 6 left and is refused.
    left_ = 0;
    short_ = true;
    return false;
  }
  out.resize(length);
  if (length && !ReadBytes(reinterpret_cast<std::uint8_t*>(&out[0]), length)) {
    out.clear();
    return false;
  }
  return true;
}

bool Saver::ReadInt(std::int32_t* out) {
  std::uint32_t word;
  const bool ok = ReadWord(&word);
  *out = static_cast<std::int32_t>(word);
  return ok;
}

bool Saver::ReadUInt(std::uint32_t* out) { return ReadWord(out); }

// --- writing ---

bool Saver::WriteBytes(const std::uint8_t* bytes, std::size_t n) {
  if (!file_ || target_.empty()) return false;
  // True means only that a file is open for writing; fwrite's result is left to the check in
  // Close.
  std::fwrite(bytes, 1, n, file_);
  return true;
}

bool Saver::WriteWord(std::uint32_t value) {
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return WriteBytes(b, 4);
}

bool Saver::WriteCString(const char* text) {
  // Null and "" both write four zero bytes and read back alike. The terminator is not stored: "hi"
  // becomes 02 00 00 00 68 69.
  const std::size_t length = text ? std::strlen(text) : 0;
  if (!WriteWord(static_cast<std::uint32_t>(length))) return false;
  return length == 0 || WriteBytes(reinterpret_cast<const std::uint8_t*>(text), length);
}

bool Saver::WriteByte(std::uint8_t value) { return WriteBytes(&value, 1); }

bool Saver::WriteFloat(float value) {
  std::uint32_t bits;
  // Copies the bit pattern, not the number: 1.0f is 0x3F800000, stored as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  return WriteWord(bits);
}

bool Saver::WriteBool(std::uint8_t value) { return WriteWord(value ? 1u : 0u); }

bool Saver::WriteString(const std::string& text) {
  if (!WriteWord(static_cast<std::uint32_t>(text.size()))) return false;
  return text.empty() ||
         WriteBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool Saver::WriteInt(std::int32_t value) { return WriteWord(static_cast<std::uint32_t>(value)); }

bool Saver::WriteUInt(std::uint32_t value) { return WriteWord(value); }
