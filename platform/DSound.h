// The DirectSound 8 services the audio code was written against, with the
// values it relies on, implemented over SDL2 audio. Every buffer is mixed in
// software into one SDL device opened at 44,100 Hz, 16-bit, stereo; without
// a device everything still works and nothing is heard.
//
// Every call may be made from any thread: the main thread plays effects,
// the music thread refills its rings, and SDL's audio thread mixes. The
// layer's own lock is taken inside any lock of the caller and is never held
// while the caller's code runs.
#pragma once

#include <cstdint>

#include "platform/Com.h"
#include "platform/Win32.h"

// Result codes. Success is DS_OK; every failure is negative.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities. Only the volume control changes what a buffer
// accepts; pan and focus are taken and have no effect.
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

// Buffer status bits. A buffer is never lost here.
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume in hundredths of a decibel: DSBVOLUME_MIN is silence.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

// Buffer sizes in bytes that a buffer may have.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Sample rates a buffer may have; any of them is resampled to the device's.
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;

constexpr WORD WAVE_FORMAT_PCM = 1;

// The wave format as it stands in a WAV file's "fmt " chunk: 18 bytes, no
// padding, so a reader can fill it from the file directly.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is the 18 bytes of a WAV format chunk");

// dwSize must be sizeof (DSBUFFERDESC) (not the 36 bytes of a 32-bit build:
// the format pointer is wider here). Only PCM is taken: tag 1, 1 or 2
// channels, unsigned 8-bit or signed 16-bit samples, a block align of
// channels x bits / 8 and a rate from DSBFREQUENCY_MIN to DSBFREQUENCY_MAX;
// the average byte rate and cbSize are not looked at.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};

inline constexpr IID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer8 = {
    0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
inline constexpr IID IID_IDirectSound8 = {
    0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};

// A sound buffer. Positions are byte offsets, always whole sample frames.
struct IDirectSoundBuffer : IUnknown {
  // The play position is where the buffer was when the device took the
  // samples it is sounding now; the write position is the first byte the
  // mixer has not taken yet. Bytes from the write position on may be
  // rewritten and will be heard; bytes between the two are gone already.
  // Both stay where they are while the buffer is stopped. Either pointer may
  // be null.
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  // DSBSTATUS_PLAYING, with DSBSTATUS_LOOPING while it plays looping. A
  // buffer played once stops at its end, reports 0 and is back at 0.
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  // Hands out the bytes from offset on (from the write position with
  // DSBLOCK_FROMWRITECURSOR; the whole buffer with DSBLOCK_ENTIREBUFFER),
  // in two parts when they run past the end: the first up to the end, the
  // second from the start. With a null second pointer only the first part
  // is given. The memory holds the buffer's bytes as they were at the lock;
  // what is written there reaches the buffer, all at once, at Unlock, so the
  // mixer never hears half-written samples. One lock at a time per buffer.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                       DWORD* bytes2, DWORD flags) = 0;
  // Sounds the buffer from its position; DSBPLAY_LOOPING plays it round and
  // round. On a buffer that plays already only the looping changes.
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  // DSBVOLUME_MIN (silent) to DSBVOLUME_MAX (as recorded); needs
  // DSBCAPS_CTRLVOLUME.
  virtual HRESULT SetVolume(LONG volume) = 0;
  // Silence; the position stays.
  virtual HRESULT Stop() = 0;
  // Takes the parts Lock handed out, with the bytes written in each (no
  // more than were handed out); a null second part writes nothing there.
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;

 protected:
  ~IDirectSoundBuffer() = default;
};

struct IDirectSoundBuffer8 : IDirectSoundBuffer {
 protected:
  ~IDirectSoundBuffer8() = default;
};

// The sound device. Buffers do not depend on it: a buffer stays usable after
// the device that made it is released.
struct IDirectSound8 : IUnknown {
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                    IUnknown* outer) = 0;
  // Any level from DSSCL_NORMAL to DSSCL_WRITEPRIMARY succeeds; SDL's
  // device is not tied to a window, so the window is not looked at.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

 protected:
  ~IDirectSound8() = default;
};

// device: null for the default device, the only one there is. The first
// device object opens SDL's audio device; when none can be opened the
// object is made all the same and buffers play in silence, never moving.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer);

// Buffers as 32-bit values, for code that keeps a buffer in a 32-bit slot:
// each buffer has its own value from creation to its last Release, never
// 0 or -1; a value is not given again until two billion more buffers
// have been made.
using SoundHandle = std::int32_t;
constexpr SoundHandle NO_SOUND_HANDLE = -1;

// NO_SOUND_HANDLE for null.
SoundHandle SoundHandleOf(IDirectSoundBuffer* buffer);
// The buffer (not AddRef'd), or null for NO_SOUND_HANDLE and values that
// name no buffer (any more).
IDirectSoundBuffer8* SoundBufferOf(SoundHandle handle);
