/*
 * Keeps each sound effect as a set of filled device buffers and plays it by name. InitDirectSound
 * has to succeed before AddSound, since no buffer can be made without a device. AddSound makes
 * several copies of a sound so that Play can overlap it with itself, taking the first copy that is
 * free. CreateOggBuffer also serves the music: shared streaming parameters tell it whether to
 * decode a whole effect or only the start of a ring that the MusicManager goes on filling.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/ISliderValue.h"
#include "audio/MusicManager.h"
#include "audio/VorbisFile.h"
#include "audio/WavFile.h"
#include "framework/File.h"
#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/StringUtil.h"
#include "render/device/Gfx.h"
#include "render/scene/TransformNode.h"

namespace {

// A new buffer described as the callers describe it, as its version 8
// interface; null when the device refuses it.
IDirectSoundBuffer8* MakeBuffer(WAVEFORMATEX format, DWORD bytes, DWORD flags) {
  IDirectSound8* ds = SoundManager::GetDirectSound();
  if (!ds) return nullptr;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* first = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &first, nullptr)) || !first) return nullptr;
  IDirectSoundBuffer8* buffer = nullptr;
  const HRESULT hr = first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
  // Released whether or not the query worked: on success the new interface holds its own reference
  // to the buffer.
  first->Release();
  return SUCCEEDED(hr) ? buffer : nullptr;
}

void ReleaseAll(std::vector<SoundHandle>& handles) {
  for (SoundHandle h : handles) ReleaseSoundBuffer(h);
  handles.clear();
}

}  // namespace

// In a map ordered by this, names that differ only in letter case are the same key.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return StrICmpNull(a.c_str(), b.c_str()) < 0;
}

// Turns a linear volume into hundredths of a decibel: 1 gives 0, 0.5 gives -1003 and 0.1 gives
// -3333. Volumes above 1 are held at 0. The first test keeps zero, negative values and NaN away
// from the logarithm and makes them silent.
std::int32_t VolumeToAttenuation(float volume) {
  if (!(volume > 0.00001f)) return DSBVOLUME_MIN;
  const double a = std::trunc(3333.3 * std::log10(static_cast<double>(volume)));
  return static_cast<std::int32_t>(std::clamp(a, static_cast<double>(DSBVOLUME_MIN), 0.0));
}

// The way back, -3333 giving about 0.1. It is not exact at the bottom: DSBVOLUME_MIN comes back as
// about 0.001, not 0.
float AttenuationToVolume(std::int32_t attenuation) {
  const double v = std::pow(10.0, attenuation / 3333.3);
  return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// Gives up the reference behind the handle but cannot clear the caller's copy, which must not be
// used afterwards.
void ReleaseSoundBuffer(SoundHandle handle) {
  if (IDirectSoundBuffer8* b = SoundBufferOf(handle)) {
    b->Stop();
    b->Release();
  }
}

SoundManager::SoundManager() {
  sliderConnection_.Connect(GetSignal(SIGNAL_SLIDER_COMMITTED), &SoundManager::OnControlChanged, this);
}

SoundManager::~SoundManager() {
  // Buffers go before the device that made them, and COM is closed after both.
  for (auto& entry : sounds_) ReleaseAll(entry.second.buffers);
  sounds_.clear();
  if (directSound_) {
    directSound_->Release();
    directSound_ = nullptr;
  }
  if (comStarted_) CoUninitialize();
  sliderConnection_.Disconnect();
}

bool SoundManager::InitDirectSound() {
  if (directSound_) return true;
  // Remembered apart from the device, so that a new try after a failure does not start COM twice
  // and the destructor balances it exactly once.
  if (!comStarted_) comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  IDirectSound8* ds = nullptr;
  if (FAILED(DirectSoundCreate8(nullptr, &ds, nullptr)) || !ds) return false;
  if (FAILED(ds->SetCooperativeLevel(Gfx::GetWindow(), DSSCL_EXCLUSIVE))) {
    ds->Release();
    return false;
  }
  directSound_ = ds;
  return true;
}

bool SoundManager::AddSound(SoundDef def, const char* fileName) {
  const char* shown = fileName ? fileName : "";
  {
    // Loaded only to tell a file that cannot be read from one that cannot be decoded, each with
    // its own log line. The block frees it before the copies are made.
    FileBuffer file(fileName);
    if (!file.IsLoaded()) {
      Out_log("Can't load sound file:%s", shown);
      return false;
    }
  }
  if (def.count <= 0) def.count = 1;
  def.buffers.clear();
  for (std::int32_t i = 0; i < def.count; ++i) {
    // The content decides the format, not the file's extension: whatever does not read as WAV is
    // tried as Ogg. Every copy reads the file anew.
    SoundHandle h = CreateWavBuffer(fileName);
    if (h == NO_SOUND_HANDLE) h = CreateOggBuffer(fileName, nullptr);
    if (h == NO_SOUND_HANDLE) {
      Out_log("Can't load sound buffer:%s", shown);
      // All copies or none: if the third of three fails, the first two are released.
      ReleaseAll(def.buffers);
      return false;
    }
    def.buffers.push_back(h);
  }
  if (sounds_.count(def.name)) {
    // The first sound of a name stays; the copies of this one are not kept.
    ReleaseAll(def.buffers);
    return false;
  }
  // The key needs a string of its own, because def moves into the map with its name.
  std::string key = def.name;
  sounds_.emplace(std::move(key), std::move(def));
  return true;
}

const SoundDef* SoundManager::FindSound(const char* name) const {
  if (!name) return nullptr;
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : &it->second;
}

SoundHandle SoundManager::Play(const char* name) {
  const SoundDef* def = FindSound(name);
  if (!def) return NO_SOUND_HANDLE;
  // A copy that plays looping counts as free: playing a looped sound again
  // restarts it instead of layering a second loop.
  for (SoundHandle h : def->buffers) {
    IDirectSoundBuffer8* b = SoundBufferOf(h);
    DWORD status = 0;
    if (!b || FAILED(b->GetStatus(&status)) || status == DSBSTATUS_PLAYING) continue;
    b->SetCurrentPosition(0);
    b->SetVolume(VolumeToAttenuation(def->volume * masterVolume_));
    b->Play(0, 0, def->looped ? DSBPLAY_LOOPING : 0);
    // The music is lowered only when a copy really starts, and only for a sound that gives a time.
    if (def->music_time > 0) MusicManager::Instance()->Duck(def->music_time, def->music_volume);
    return h;
  }
  // Every copy is busy, and none is cut short: with two copies, a third play during the first two
  // is dropped.
  return NO_SOUND_HANDLE;
}

void SoundManager::Stop(SoundHandle handle) {
  if (IDirectSoundBuffer8* b = SoundBufferOf(handle)) b->Stop();
}

bool SoundManager::IsPlaying(SoundHandle handle) {
  IDirectSoundBuffer8* b = SoundBufferOf(handle);
  DWORD status = 0;
  // Tests the bit alone, so a looping buffer counts as playing here, though Play treats it as
  // free.
  return b && SUCCEEDED(b->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

void SoundManager::Restart(SoundHandle handle) {
  IDirectSoundBuffer8* b = SoundBufferOf(handle);
  if (!b) return;
  // Read before the new start so that a running loop stays a loop. A buffer that is not playing
  // reports no loop and plays through once.
  DWORD status = 0;
  b->GetStatus(&status);
  b->SetCurrentPosition(0);
  b->Play(0, 0, (status & DSBSTATUS_LOOPING) ? DSBPLAY_LOOPING : 0);
}

void SoundManager::SetVolume(SoundHandle handle, float volume) {
  // Scaled by the master volume but not by the sound's own, so this replaces the level that Play
  // has set.
  if (IDirectSoundBuffer8* b = SoundBufferOf(handle))
    b->SetVolume(VolumeToAttenuation(volume * masterVolume_));
}

float SoundManager::GetVolume(SoundHandle handle) { return SoundBufferOf(handle) ? 1.0f : 0.0f; }

void SoundManager::PlayCategory(char category) {
  for (const auto& entry : sounds_)
    if (entry.second.category == category) Play(entry.first.c_str());
}

void SoundManager::Update(float) {}

void SoundManager::OnControlChanged(TransformNode* control) {
  if (!control || std::strncmp(control->GetName(), "snd", 3) != 0) return;
  if (const auto* slider = dynamic_cast<const ISliderValue*>(control))
    masterVolume_ = slider->GetValue();
  // Comes after the new master volume is stored, so "default" is heard at the new level. It plays
  // for a matching control that is no slider as well. Other sounds keep their level until they are
  // next played or set.
  Play("default");
}

SoundHandle SoundManager::CreateWavBuffer(const char* file) {
  WAVEFORMATEX format;
  std::vector<std::uint8_t> data;
  if (!ReadWavFile(file, &format, &data)) return NO_SOUND_HANDLE;
  IDirectSoundBuffer8* b = MakeBuffer(format, static_cast<DWORD>(data.size()),
                                      DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
  if (!b) return NO_SOUND_HANDLE;
  void* p = nullptr;
  DWORD n = 0;
  if (FAILED(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    b->Release();
    return NO_SOUND_HANDLE;
  }
  // Bounded by both sizes, so the copy neither reads past the data nor writes past the locked
  // part.
  const DWORD copied = std::min<DWORD>(n, static_cast<DWORD>(data.size()));
  std::memcpy(p, data.data(), copied);
  b->Unlock(p, copied, nullptr, 0);
  return SoundHandleOf(b);
}

SoundHandle SoundManager::CreateOggBuffer(const char* file, OggVorbis_File* decoder) {
  if (!IsVorbisFileBound() || !file) return NO_SOUND_HANDLE;
  FileHandle f = FileOpen(file, "rb");
  if (!f) return NO_SOUND_HANDLE;
  // Effects decode one at a time on the main thread, all through this one.
  static OggVorbis_File s_effectDecoder;
  OggVorbis_File* dec = decoder ? decoder : &s_effectDecoder;
  // Once opened, the decoder owns the file and OggClear closes it; only a failed open leaves the
  // file to be closed here.
  if (OggOpen(f, dec) != 0) {
    FileClose(f);
    return NO_SOUND_HANDLE;
  }
  const OggStreamingParams& params = GetOggStreamingParams();
  const bool streaming = params.streaming;

  IDirectSoundBuffer8* buffer = nullptr;
  bool made = false;
  if (params.reuse == NO_SOUND_HANDLE) {
    const ogg_int64_t frames = OggPcmTotal(dec);
    const vorbis_info* info = OggInfo(dec);
    if (info && info->channels > 0 && info->channels <= 0xFFFF && info->rate > 0) {
      WAVEFORMATEX format{};
      format.wFormatTag = WAVE_FORMAT_PCM;
      format.nChannels = static_cast<WORD>(info->channels);
      format.wBitsPerSample = 16;
      format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
      format.nSamplesPerSec = static_cast<DWORD>(info->rate);
      format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
      format.cbSize = 18;
      // An effect holds every frame of the stream at its own channel count.
      const std::int64_t bytes = streaming ? static_cast<std::int64_t>(kOggRingBytes)
                                           : static_cast<std::int64_t>(frames) * format.nBlockAlign;
      // Checked in 64 bits before it is narrowed to a DWORD. One second of 16-bit stereo at 44100
      // frames takes 44100 * 4 = 176400 bytes. An empty stream, a negative frame count or an
      // oversized effect makes no buffer.
      if (bytes > 0 && bytes <= static_cast<std::int64_t>(DSBSIZE_MAX)) {
        buffer = MakeBuffer(format, static_cast<DWORD>(bytes),
                            DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
        // Marks a buffer made in this call. On failure only such a buffer is released below; a
        // reused ring stays with its player, and OpenStream releases it.
        made = buffer != nullptr;
      }
    }
  } else {
    buffer = SoundBufferOf(params.reuse);
  }

  std::int32_t delivered = 0;
  if (buffer) {
    void* p = nullptr;
    DWORD n = 0;
    if (SUCCEEDED(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
      auto* dest = static_cast<std::uint8_t*>(p);
      // A stream fills only its first block here and UpdateStream writes the later ones; an effect
      // fills the whole buffer.
      const std::int32_t want =
          static_cast<std::int32_t>(streaming ? std::min<DWORD>(kOggBlockBytes, n) : n);
      if (!ReadOggPcm(dest, want, dec, &delivered)) delivered = 0;
      // A music shorter than the first block goes on from its start, so
      // the block holds nothing left from before.
      if (streaming && delivered > 0 && delivered < want)
        FillOggLooping(dest + delivered, want - delivered, dec);
      const DWORD written = streaming && delivered > 0 ? static_cast<DWORD>(want)
                                                       : static_cast<DWORD>(delivered);
      buffer->Unlock(p, written, nullptr, 0);
    }
  }

  // An effect is decoded in full, so its decoder is done. A stream's decoder stays open for the
  // refills, unless it delivered nothing.
  if (!streaming || delivered <= 0) OggClear(dec);
  if (delivered <= 0) {
    if (made) buffer->Release();
    return NO_SOUND_HANDLE;
  }
  return SoundHandleOf(buffer);
}

SoundHandle PlaySound(const char* name, float volume) {
  SoundManager* sounds = SoundManager::Instance();
  const SoundHandle h = sounds->Play(name);
  // Replaces the sound's own volume rather than scaling it. With a definition of 0.8 and a master
  // of 0.5, Play sets 0.4, and a volume of 0.5 here makes it 0.25; a volume of 1 or more leaves
  // the 0.4.
  if (volume < 1.0f) sounds->SetVolume(h, volume);
  return h;
}
