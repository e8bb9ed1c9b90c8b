// The Ogg Vorbis decoder, bound at run time from libvorbisfile: the library
// is never linked, so a machine without it still runs, only without music
// and without Ogg effects. Decoders read their input through the file layer,
// loose files and pack entries alike.
#pragma once

#include <cstdint>

#include "framework/File.h"
#include "platform/DSound.h"

// The library's own types only; none of its functions is called directly.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// The ring that a music player streams through: four blocks of one second
// of 16-bit stereo at 44,100 Hz each.
constexpr std::uint32_t kOggBlockBytes = 176400;
constexpr std::uint32_t kOggRingBlocks = 4;
constexpr std::uint32_t kOggRingBytes = kOggBlockBytes * kOggRingBlocks;

// The library the process binds before its entry function runs.
constexpr const char* kVorbisFileLibrary = "libvorbisfile.so.3";

// Loads the library and looks up its six functions by name. The library
// counts as absent unless every one of them is there. Binding again first
// drops the library bound before. True when bound.
bool BindVorbisFile(const char* library);
// Lets the library go, unless a decoder is still open on it (then it stays
// until the process ends, since closing that decoder still calls into it).
void UnbindVorbisFile();
bool IsVorbisFileBound();

// The bound functions, with the file layer's handle as the data source.
// Each one fails harmlessly without the library (OggOpen gives -1, the
// others 0 or an error).
int OggOpen(FileHandle file, OggVorbis_File* decoder);
// Closes the decoder and with it its file.
void OggClear(OggVorbis_File* decoder);
vorbis_info* OggInfo(OggVorbis_File* decoder);
ogg_int64_t OggPcmTotal(OggVorbis_File* decoder);
int OggPcmSeekPage(OggVorbis_File* decoder, ogg_int64_t frame);
// Decoders opened and not cleared yet.
int OggOpenDecoders();

// Decodes into dest up to `bytes` bytes of little-endian signed 16-bit
// samples, stopping at the end of the stream. False when nothing came or a
// decoding error stopped it; otherwise outBytes (when given) gets the bytes
// delivered. Bytes after the end of the stream are left as they were.
bool ReadOggPcm(std::uint8_t* dest, std::int32_t bytes, OggVorbis_File* decoder,
                std::int32_t* outBytes);

// Fills exactly `bytes` bytes from the decoder, starting again from the top
// of the stream whenever it ends, so that a looping stream has no gap; when
// the stream yields nothing even from its start, the rest is silence.
void FillOggLooping(std::uint8_t* dest, std::int32_t bytes, OggVorbis_File* decoder);

// How the next CreateOggBuffer makes its buffer: streaming makes (or
// refills) a music ring instead of a whole-sound buffer and keeps the
// decoder open. Set and reset only by the music manager, under its lock.
struct OggStreamingParams {
  bool streaming = false;
  SoundHandle reuse = NO_SOUND_HANDLE;  // the ring to fill instead of making one
};
OggStreamingParams& GetOggStreamingParams();
