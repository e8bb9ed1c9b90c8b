// PCM formats and sound buffers made in one call, for the sound layer's tests
// and benchmarks (nothing here needs the test framework).
#pragma once

#include "platform/DSound.h"

namespace dstest {

inline WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nSamplesPerSec = rate;
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// The flags of the game's sound effects.
constexpr DWORD kFx = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// CreateSoundBuffer for a buffer of this format, size and flags.
inline HRESULT CreateBuffer(IDirectSound8* ds, const WAVEFORMATEX& format, DWORD bytes,
                            DWORD flags, IDirectSoundBuffer** buffer) {
  WAVEFORMATEX f = format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &f;
  return ds->CreateSoundBuffer(&desc, buffer, nullptr);
}

// The same buffer as an IDirectSoundBuffer8, or null when the device refuses
// it.
inline IDirectSoundBuffer8* MakeBuffer(IDirectSound8* ds, const WAVEFORMATEX& format, DWORD bytes,
                                       DWORD flags = kFx) {
  IDirectSoundBuffer* first = nullptr;
  if (FAILED(CreateBuffer(ds, format, bytes, flags, &first))) return nullptr;
  IDirectSoundBuffer8* b = nullptr;
  first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b));
  first->Release();
  return b;
}

}  // namespace dstest
