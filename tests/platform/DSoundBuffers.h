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

// A buffer of this format and size as an IDirectSoundBuffer8, or null when
// the device refuses it.
inline IDirectSoundBuffer8* MakeBuffer(IDirectSound8* ds, const WAVEFORMATEX& format, DWORD bytes,
                                       DWORD flags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME) {
  WAVEFORMATEX f = format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* first = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &first, nullptr))) return nullptr;
  IDirectSoundBuffer8* b = nullptr;
  first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b));
  first->Release();
  return b;
}

}  // namespace dstest
