// The run-time binding of libvorbisfile, its callbacks over the file layer,
// and the PCM readers that effects and music share.
#include "audio/VorbisFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Library.h"

namespace {

struct VorbisApi {
  HMODULE library = nullptr;
  decltype(&::ov_clear) clear = nullptr;
  decltype(&::ov_info) info = nullptr;
  decltype(&::ov_open_callbacks) openCallbacks = nullptr;
  decltype(&::ov_pcm_seek_page) pcmSeekPage = nullptr;
  decltype(&::ov_pcm_total) pcmTotal = nullptr;
  decltype(&::ov_read) read = nullptr;
};

VorbisApi g_api;
std::atomic<int> g_openDecoders{0};
OggStreamingParams g_streaming;

// The callbacks, in the library's order: read, seek, close, tell, the data
// source being a file-layer handle.
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
  if (count > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
    count = static_cast<size_t>(std::numeric_limits<std::int32_t>::max());
  auto* file = static_cast<FileHandle>(source);
  // The library takes a short read with errno set for a read error and
  // without it for the end of the file, so a stale errno must not stand.
  errno = 0;
  const std::int32_t got =
      FileRead(ptr, static_cast<std::uint32_t>(size), static_cast<std::int32_t>(count), file);
  if (got <= 0) {
    if (FileError(file) && errno == 0) errno = EIO;
    return 0;
  }
  return static_cast<size_t>(got);
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  // The file layer's offsets are 32-bit; no file it reads is larger.
  if (offset < std::numeric_limits<std::int32_t>::min() ||
      offset > std::numeric_limits<std::int32_t>::max())
    return -1;
  return FileSeek(static_cast<FileHandle>(source), static_cast<std::int32_t>(offset), whence);
}

int CloseCallback(void* source) { return FileClose(static_cast<FileHandle>(source)); }

long TellCallback(void* source) { return FileTell(static_cast<FileHandle>(source)); }

const ov_callbacks kCallbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

template <class F>
bool Lookup(HMODULE library, const char* name, F& out) {
  out = reinterpret_cast<F>(GetProcAddress(library, name));
  return out != nullptr;
}

// Bound before the entry function runs; let go at exit, after the
// singletons that may hold decoders are gone or have kept it.
struct BindAtStart {
  BindAtStart() {
    BindVorbisFile(kVorbisFileLibrary);
    std::atexit(&UnbindVorbisFile);
  }
} g_bindAtStart;

}  // namespace

bool BindVorbisFile(const char* library) {
  UnbindVorbisFile();
  if (g_api.library || !library) return false;
  HMODULE handle = LoadLibraryA(library);
  if (!handle) return false;
  VorbisApi api;
  api.library = handle;
  const bool all = Lookup(handle, "ov_clear", api.clear) && Lookup(handle, "ov_info", api.info) &&
                   Lookup(handle, "ov_open_callbacks", api.openCallbacks) &&
                   Lookup(handle, "ov_pcm_seek_page", api.pcmSeekPage) &&
                   Lookup(handle, "ov_pcm_total", api.pcmTotal) &&
                   Lookup(handle, "ov_read", api.read);
  if (!all) {
    FreeLibrary(handle);
    return false;
  }
  g_api = api;
  return true;
}

void UnbindVorbisFile() {
  if (!g_api.library || g_openDecoders.load() > 0) return;
  HMODULE handle = g_api.library;
  g_api = VorbisApi();
  FreeLibrary(handle);
}

bool IsVorbisFileBound() { return g_api.library != nullptr; }

int OggOpen(FileHandle file, OggVorbis_File* decoder) {
  if (!g_api.library || !file || !decoder) return -1;
  const int result = g_api.openCallbacks(file, decoder, nullptr, 0, kCallbacks);
  if (result == 0) ++g_openDecoders;
  return result;
}

void OggClear(OggVorbis_File* decoder) {
  if (!g_api.library || !decoder) return;
  g_api.clear(decoder);
  --g_openDecoders;
}

vorbis_info* OggInfo(OggVorbis_File* decoder) {
  return g_api.library && decoder ? g_api.info(decoder, -1) : nullptr;
}

ogg_int64_t OggPcmTotal(OggVorbis_File* decoder) {
  return g_api.library && decoder ? g_api.pcmTotal(decoder, -1) : OV_EINVAL;
}

int OggPcmSeekPage(OggVorbis_File* decoder, ogg_int64_t frame) {
  return g_api.library && decoder ? g_api.pcmSeekPage(decoder, frame) : OV_EINVAL;
}

int OggOpenDecoders() { return g_openDecoders.load(); }

bool ReadOggPcm(std::uint8_t* dest, std::int32_t bytes, OggVorbis_File* decoder,
                std::int32_t* outBytes) {
  if (!g_api.library || !dest || !decoder) return false;
  std::int32_t done = 0;
  int section = 0;
  while (done < bytes) {
    const long n = g_api.read(decoder, reinterpret_cast<char*>(dest + done), bytes - done,
                              0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &section);
    if (n == 0) break;
    if (n < 0) {
      done = -1;
      break;
    }
    done += static_cast<std::int32_t>(n);
  }
  if (done < 1) return false;
  if (outBytes) *outBytes = done;
  return true;
}

void FillOggLooping(std::uint8_t* dest, std::int32_t bytes, OggVorbis_File* decoder) {
  if (!dest || bytes <= 0) return;
  std::int32_t done = 0;
  bool fromStart = false;  // nothing came since the last rewind
  while (done < bytes) {
    std::int32_t got = 0;
    if (ReadOggPcm(dest + done, bytes - done, decoder, &got)) {
      done += got;
      fromStart = false;
      continue;
    }
    // The end of the stream, or a read that failed: from the top again,
    // unless the top itself gives nothing.
    if (fromStart || OggPcmSeekPage(decoder, 0) != 0) {
      std::memset(dest + done, 0, static_cast<size_t>(bytes - done));
      return;
    }
    fromStart = true;
  }
}

OggStreamingParams& GetOggStreamingParams() { return g_streaming; }
