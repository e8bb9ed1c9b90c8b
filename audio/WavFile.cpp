/*
 * Walks the chunks of a RIFF file by hand and hands back the format and the sample bytes.
 * ReadWavFile measures the file, checks the header, takes the format, then hops from chunk to
 * chunk until "data" turns up. The helpers share the handle's position, so each call begins where
 * the one before it stopped. The caller's outputs are written only once samples have been read.
 * LoadWavFile repackages that result as a plain array.
 */
#include "audio/WavFile.h"

#include <algorithm>
#include <cstring>

#include "framework/File.h"

namespace {

// Closes the file however the reader leaves.
class OpenFile {
 public:
  explicit OpenFile(const char* name) : file_(name ? FileOpen(name, "rb") : nullptr) {}
  ~OpenFile() {
    if (file_) FileClose(file_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  FileHandle get() const { return file_; }

 private:
  FileHandle file_;
};

// Items are one byte each, so the count that comes back is in bytes and a short read counts as
// failure.
bool ReadBytes(FileHandle f, void* out, std::uint32_t n) {
  return n == 0 || FileRead(out, 1, static_cast<std::int32_t>(n), f) == static_cast<std::int32_t>(n);
}

// Built byte by byte, so the host's byte order plays no part: 24 08 00 00 (hex) gives 36 + 8 * 256
// = 2084.
bool ReadU32(FileHandle f, std::uint32_t* out) {
  std::uint8_t b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *out = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

bool ReadTag(FileHandle f, const char* expected) {
  char id[4];
  return ReadBytes(f, id, 4) && std::memcmp(id, expected, 4) == 0;
}

// Moves on by n bytes, no further than the end of the file.
void Skip(FileHandle f, std::uint32_t n, std::int32_t fileSize) {
  const std::int32_t here = FileTell(f);
  // The sum is 64-bit because a chunk size near 4 GiB added to the position would overflow 32
  // bits.
  const std::int64_t target = std::min<std::int64_t>(static_cast<std::int64_t>(here) + n, fileSize);
  FileSeek(f, static_cast<std::int32_t>(target), 0);
}

}  // namespace

bool ReadWavFile(const char* file, WAVEFORMATEX* format, std::vector<std::uint8_t>* data) {
  if (!format || !data) return false;
  OpenFile open(file);
  FileHandle f = open.get();
  if (!f) return false;
  if (FileSeek(f, 0, 2) != 0) return false;
  const std::int32_t fileSize = FileTell(f);
  if (fileSize < 0 || FileSeek(f, 0, 0) != 0) return false;

  std::uint32_t riffSize = 0;
  if (!ReadTag(f, "RIFF") || !ReadU32(f, &riffSize) || !ReadTag(f, "WAVE")) return false;
  // The format must come first.
  std::uint32_t formatSize = 0;
  if (!ReadTag(f, "fmt ") || !ReadU32(f, &formatSize) || formatSize == 0) return false;

  WAVEFORMATEX wf;
  // A 16-byte PCM format chunk is shorter than the structure, so the fields it does not reach must
  // already be zero.
  std::memset(&wf, 0, sizeof wf);
  const std::uint32_t taken = std::min<std::uint32_t>(formatSize, sizeof wf);
  if (!ReadBytes(f, &wf, taken)) return false;
  if (wf.wFormatTag != WAVE_FORMAT_PCM) return false;
  // Nothing can be played of a format without channels or frames.
  if (wf.nChannels == 0 || wf.nBlockAlign == 0) return false;
  if (formatSize > taken) Skip(f, formatSize - taken, fileSize);

  // Skip stops at the end of the file, so a file without a data chunk leaves this loop and fails.
  while (FileTell(f) < fileSize) {
    char id[4];
    std::uint32_t size = 0;
    if (!ReadBytes(f, id, 4) || !ReadU32(f, &size)) return false;
    if (std::memcmp(id, "data", 4) != 0) {
      // Chunk sizes are taken as they stand, without a pad byte.
      Skip(f, size, fileSize);
      continue;
    }
    // A size that runs past the end of the file stops at the end.
    const std::int32_t here = FileTell(f);
    if (here < 0) return false;
    const std::uint32_t left = static_cast<std::uint32_t>(fileSize - here);
    // A chunk that declares 1000 bytes with 600 left gets a 600-byte buffer.
    std::vector<std::uint8_t> bytes(std::min(size, left));
    if (bytes.empty()) return false;
    const std::int32_t got =
        FileRead(bytes.data(), 1, static_cast<std::int32_t>(bytes.size()), f);
    if (got <= 0) return false;
    bytes.resize(static_cast<std::size_t>(got));
    *format = wf;
    *data = std::move(bytes);
    return true;
  }
  return false;
}

std::unique_ptr<std::uint8_t[]> LoadWavFile(const char* file, std::uint32_t& size,
                                            std::uint32_t& sampleRate, std::uint32_t& channels) {
  WAVEFORMATEX format;
  std::vector<std::uint8_t> data;
  if (!ReadWavFile(file, &format, &data)) return nullptr;
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[data.size()]);
  std::memcpy(out.get(), data.data(), data.size());
  size = static_cast<std::uint32_t>(data.size());
  sampleRate = format.nSamplesPerSec;
  channels = format.nChannels;
  return out;
}
