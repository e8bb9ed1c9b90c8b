// Sound devices and buffers mixed in software into one SDL audio device.
//
// Locks: the device lock guards opening and closing SDL's device; the mixer
// lock guards every buffer's playing state, its samples and the handle
// table, and is the innermost lock of the program. SDL's callback takes the
// mixer lock and nothing else, and the mixer lock is never held while SDL
// is called (closing a device waits for a callback that may be waiting for
// the mixer lock).
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/DSound.h"
#include "platform/DSoundTestHooks.h"

namespace {

// Mixes all playing sound buffers in software into one 16-bit stream. A SoundDevice makes buffers
// and enters them in the shared Mixer; the first device object opens SDL's output and the last one
// closes it. SDL's callback runs MixLocked, which has each playing buffer resample itself into a
// float accumulator, then clamps the sum. Callers write samples into a staging copy that Unlock
// puts in place under the mixer lock. The test hooks can shut SDL's device and drive the same
// mixing by hand.
constexpr int kOutRate = platformtest::kMixRate;
// Frames mixed per pass into the accumulator on the stack: the callback
// must not allocate.
constexpr int kPassFrames = 256;
// Frames SDL asks for per callback: about 23 ms, which is also how far the
// write position runs ahead of the play position.
constexpr Uint16 kDeviceFrames = 1024;

class SoundBuffer;

// Holds plain pointers and owns no buffer: CreateSoundBuffer enters each one in both containers,
// and its last Release takes it out of both.
struct Mixer {
  std::mutex lock;
  std::vector<SoundBuffer*> buffers;
  std::unordered_map<SoundHandle, SoundBuffer*> handles;
  // The next value to try. CreateSoundBuffer wraps it from INT32_MAX to 1, so it stays positive.
  SoundHandle nextHandle = 1;
};

// Never destroyed: SDL's audio thread may still mix while the process runs
// its exit handlers, and buffers may be released by them.
Mixer& M() {
  static Mixer* mixer = new Mixer;
  return *mixer;
}

// The device is wanted while objects is above 0 and manual is off; id is 0 while it is closed.
struct DeviceState {
  std::mutex lock;
  int objects = 0;
  bool manual = false;
  // Only keeps a failure from being printed again. It does not stop the next device object from
  // trying to open.
  bool failed = false;
  SDL_AudioDeviceID id = 0;
};

// Left allocated on purpose like the mixer, so a device object released during exit still finds
// its lock.
DeviceState& D() {
  static DeviceState* state = new DeviceState;
  return *state;
}

void MixLocked(std::int16_t* out, int frames);

// Runs on SDL's audio thread. SDL gives the length in bytes; with two 16-bit channels a frame
// takes 4, so 4096 bytes ask for 1024 frames.
void AudioCallback(void*, Uint8* stream, int len) {
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  constexpr int kFrameBytes = platformtest::kMixChannels * static_cast<int>(sizeof(std::int16_t));
  MixLocked(reinterpret_cast<std::int16_t*>(stream), len / kFrameBytes);
}

// With the device lock held.
void OpenDeviceLocked(DeviceState& d) {
  // Makes the call harmless when the device is open already, when mixing is manual or when no
  // device object wants sound.
  if (d.id != 0 || d.manual || d.objects == 0) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (!d.failed) std::fprintf(stderr, "audio: %s\n", SDL_GetError());
    d.failed = true;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kOutRate;
  want.format = AUDIO_S16SYS;
  want.channels = platformtest::kMixChannels;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d.id == 0) {
    if (!d.failed) std::fprintf(stderr, "audio: %s\n", SDL_GetError());
    d.failed = true;
    // SDL counts subsystem starts, so the successful init above needs its own quit when no device
    // follows.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens devices paused; the callback is not run until this call.
  SDL_PauseAudioDevice(d.id, 0);
}

void CloseDeviceLocked(DeviceState& d) {
  if (d.id == 0) return;
  // The device has to go before the subsystem it belongs to.
  SDL_CloseAudioDevice(d.id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d.id = 0;
}

// The mixer depends on these checks: MixInto picks its code from channels and bits alone, and the
// block align is used as a divisor. For 16-bit stereo the align must be 2 * 16 / 8 = 4.
bool FormatAccepted(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// Turns hundredths of a decibel into a factor: -2000 is -20 dB and gives 0.1. The minimum would
// give 0.00001, so it is made exactly 0.
float GainOf(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// A buffer's samples, its position and its voice in the mix. The mixer lock guards what the audio
// thread shares; format and size are fixed at creation and are read without it.
class SoundBuffer final : public IDirectSoundBuffer8 {
 public:
  SoundBuffer(std::unique_ptr<std::uint8_t[]> samples, DWORD bytes, const WAVEFORMATEX& format,
              DWORD flags)
      : data_(std::move(samples)),
        bytes_(bytes),
        align_(format.nBlockAlign),
        frames_(bytes / format.nBlockAlign),
        channels_(format.nChannels),
        bits_(format.wBitsPerSample),
        flags_(flags),
        // Source frames per output frame, 32.32 fixed point: exact for
        // the rates that divide into the output rate's multiples.
        step_((static_cast<std::uint64_t>(format.nSamplesPerSec) << 32) / kOutRate) {}

  // --- IUnknown ---
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceOf<IDirectSoundBuffer8>(this, iid, object, IID_IDirectSoundBuffer,
                                                 IID_IDirectSoundBuffer8);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      {
        Mixer& m = M();
        std::lock_guard<std::mutex> hold(m.lock);
        // Must be done before the delete, and under the lock, so the audio thread can't reach a
        // buffer that is gone.
        m.buffers.erase(std::find(m.buffers.begin(), m.buffers.end(), this));
        m.handles.erase(handle_);
      }
      // Outside the lock, so freeing the samples does not hold up the mixer.
      delete this;
    }
    return left;
  }

  // --- IDirectSoundBuffer ---
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    std::lock_guard<std::mutex> hold(M().lock);
    if (play) *play = playFrame_ * align_;
    if (write) *write = Frame() * align_;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(M().lock);
    *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(M().lock);
    *volume = volume_;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
               DWORD* bytes2, DWORD flags) override {
    if (!part1 || !bytes1 || (part2 && !bytes2)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(M().lock);
    // A staging block exists exactly while the buffer is locked, so it doubles as the locked flag.
    if (staging_) return DSERR_INVALIDCALL;
    // Replaces the caller's offset, which is therefore not checked when this flag is set.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = Frame() * align_;
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = bytes_;
    if (offset >= bytes_ || bytes == 0 || bytes > bytes_) return DSERR_INVALIDPARAM;
    // In a 1000-byte buffer, 300 bytes from offset 900 split into 100 up to the end and 200 from
    // the start. Without a second pointer just the 100 are locked.
    const DWORD first = std::min(bytes, bytes_ - offset);
    const DWORD second = part2 ? bytes - first : 0;
    staging_.reset(new (std::nothrow) std::uint8_t[first + second]);
    if (!staging_) return DSERR_OUTOFMEMORY;
    // Filled with the present samples, so bytes the caller leaves alone go back unchanged at
    // Unlock.
    std::memcpy(staging_.get(), data_.get() + offset, first);
    if (second) std::memcpy(staging_.get() + first, data_.get(), second);
    lockOffset_ = offset;
    lock1_ = first;
    lock2_ = second;
    *part1 = staging_.get();
    *bytes1 = first;
    if (part2) {
      *part2 = second ? staging_.get() + first : nullptr;
      *bytes2 = second;
    }
    return DS_OK;
  }

  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    std::lock_guard<std::mutex> hold(M().lock);
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    if (!playing_) {
      playing_ = true;
      // Nothing of the new run has been mixed yet, so the play position starts level with the
      // write position.
      playFrame_ = Frame();
    }
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= bytes_) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2, which is byte 8.
    DWORD frame = position / align_;
    // A size that is no whole number of frames has a tail that never plays.
    if (frame >= frames_) frame = 0;
    std::lock_guard<std::mutex> hold(M().lock);
    // Clears the fraction as well, so playing starts exactly on the frame.
    pos_ = static_cast<std::uint64_t>(frame) << 32;
    playFrame_ = frame;
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    // Worked out before taking the lock, and stored so the mixer needs no power function for each
    // pass.
    const float gain = GainOf(volume);
    std::lock_guard<std::mutex> hold(M().lock);
    volume_ = volume;
    gain_ = gain;
    return DS_OK;
  }

  HRESULT Stop() override {
    std::lock_guard<std::mutex> hold(M().lock);
    playing_ = false;
    looping_ = false;
    // Nothing more will be taken, so the play position catches up with the write position and both
    // stay there.
    playFrame_ = Frame();
    return DS_OK;
  }

  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override {
    std::unique_ptr<std::uint8_t[]> done;  // freed after the lock is given back
    {
      std::lock_guard<std::mutex> hold(M().lock);
      // The pointer must be the very one Lock gave, with no more bytes than it handed out; this
      // keeps the copies below inside the buffer. A refused call leaves the lock in place, so the
      // caller can unlock again with proper values.
      if (!staging_ || part1 != staging_.get() || bytes1 > lock1_) return DSERR_INVALIDPARAM;
      if (part2 && (lock2_ == 0 || part2 != staging_.get() + lock1_ || bytes2 > lock2_))
        return DSERR_INVALIDPARAM;
      std::memcpy(data_.get() + lockOffset_, staging_.get(), bytes1);
      if (part2) std::memcpy(data_.get(), staging_.get() + lock1_, bytes2);
      // Empties staging_, which ends the lock and lets the next Lock succeed.
      done = std::move(staging_);
    }
    return DS_OK;
  }

  HRESULT Restore() override { return DS_OK; }

  // --- The mixer's side, with the mixer lock held ---
  bool Playing() const { return playing_; }
  void MarkPlayPosition() { playFrame_ = Frame(); }
  void MixInto(float* acc, int frames);

  SoundHandle handle() const { return handle_; }
  void SetHandle(SoundHandle h) { handle_ = h; }

 private:
  ~SoundBuffer() = default;

  DWORD Frame() const { return static_cast<DWORD>(pos_ >> 32); }
  template <int Channels, int Bits>
  void MixFormat(float* acc, int frames);

  // Fixed at creation.
  const std::unique_ptr<std::uint8_t[]> data_;
  const DWORD bytes_;
  const DWORD align_;
  // Whole frames only. It is at least 1, since a buffer has at least 4 bytes and the largest
  // accepted frame is 4 bytes; the loop's modulo in MixFormat relies on that.
  const DWORD frames_;
  const WORD channels_;
  const WORD bits_;
  const DWORD flags_;
  // A 22,050 Hz sound at 44,100 Hz output has a step of half a frame, 0x80000000.
  const std::uint64_t step_;
  SoundHandle handle_ = NO_SOUND_HANDLE;
  // Atomic because references are counted without the mixer lock, from whichever thread holds one.
  std::atomic<ULONG> refs_{1};

  // Under the mixer lock.
  std::uint64_t pos_ = 0;  // frames, 32.32 fixed point: the write position
  DWORD playFrame_ = 0;    // where the latest mix began
  bool playing_ = false;
  bool looping_ = false;
  LONG volume_ = DSBVOLUME_MAX;
  float gain_ = 1.0f;
  std::unique_ptr<std::uint8_t[]> staging_;  // the locked bytes, while locked
  DWORD lockOffset_ = 0;
  DWORD lock1_ = 0;
  DWORD lock2_ = 0;
};

// Brings both sample sizes to the 16-bit range. An 8-bit 0 becomes -32768, 128 becomes 0 and 255
// becomes 32512.
template <int Bits>
inline float SampleAt(const std::uint8_t* p) {
  if constexpr (Bits == 8) {
    return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
  } else {
    // Built byte by byte in little-endian order, so neither the pointer's alignment nor the host's
    // byte order matters; FF FF reads as -1.
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0]) |
                                                        (static_cast<std::uint16_t>(p[1]) << 8)));
  }
}

// Adds this buffer's next frames to the accumulator and moves its position on. Channels and sample
// size are template arguments, so the loop has no format tests at run time. On entry the position
// is below the end, and each turn restores that before the next read.
template <int Channels, int Bits>
void SoundBuffer::MixFormat(float* acc, int frames) {
  constexpr int kAlign = Channels * Bits / 8;
  constexpr int kBytes = Bits / 8;
  const std::uint8_t* d = data_.get();
  const std::uint64_t end = static_cast<std::uint64_t>(frames_) << 32;
  const float gain = gain_;
  std::uint64_t pos = pos_;
  for (int f = 0; f < frames; ++f) {
    const DWORD i = static_cast<DWORD>(pos >> 32);
    // Linear interpolation towards the next frame: the start again for a
    // loop, the same frame at the end of a sound played once.
    DWORD n = i + 1;
    if (n == frames_) n = looping_ ? 0 : i;
    // The low 32 bits are the way to the next frame: 0x80000000 gives 0.5, so samples 100 and 200
    // blend to 150.
    const float t = static_cast<float>(static_cast<std::uint32_t>(pos)) * (1.0f / 4294967296.0f);
    const std::uint8_t* a = d + static_cast<std::size_t>(i) * kAlign;
    const std::uint8_t* b = d + static_cast<std::size_t>(n) * kAlign;
    const float l0 = SampleAt<Bits>(a);
    const float left = l0 + (SampleAt<Bits>(b) - l0) * t;
    float right = left;
    if constexpr (Channels == 2) {
      const float r0 = SampleAt<Bits>(a + kBytes);
      right = r0 + (SampleAt<Bits>(b + kBytes) - r0) * t;
    }
    // Added, not stored, because the other playing buffers share the accumulator. A mono sound
    // goes to both sides.
    acc[2 * f] += left * gain;
    acc[2 * f + 1] += right * gain;
    pos += step_;
    if (pos >= end) {
      if (looping_) {
        // Keeps the overshoot, so a loop stays in time across the seam. A modulo is needed rather
        // than one subtraction: at 200,000 Hz a step is about 4.5 frames, which can pass the end
        // of a very short buffer more than once.
        pos %= end;
      } else {
        // The rest of the pass gets nothing from this buffer, which leaves silence there. The zero
        // position is stored after the loop, so the next Play starts from the beginning.
        playing_ = false;
        pos = 0;
        playFrame_ = 0;
        break;
      }
    }
  }
  pos_ = pos;
}

// Chooses the loop for this buffer's format; FormatAccepted lets in just these four combinations.
void SoundBuffer::MixInto(float* acc, int frames) {
  if (channels_ == 1 && bits_ == 8)
    MixFormat<1, 8>(acc, frames);
  else if (channels_ == 1)
    MixFormat<1, 16>(acc, frames);
  else if (bits_ == 8)
    MixFormat<2, 8>(acc, frames);
  else
    MixFormat<2, 16>(acc, frames);
}

void MixLocked(std::int16_t* out, int frames) {
  Mixer& m = M();
  // Done once before the passes, so the play position is where the whole request began. Marking
  // inside the loop would move it up to the latest 256 frames.
  for (SoundBuffer* b : m.buffers)
    if (b->Playing()) b->MarkPlayPosition();
  float acc[2 * kPassFrames];
  for (int done = 0; done < frames;) {
    // A request of 1024 frames takes four passes; one that is no multiple of 256 ends with a
    // shorter pass.
    const int n = std::min(kPassFrames, frames - done);
    std::fill(acc, acc + 2 * n, 0.0f);
    // Asked again in each pass, because a sound played once may have ended in the pass before.
    for (SoundBuffer* b : m.buffers)
      if (b->Playing()) b->MixInto(acc, n);
    std::int16_t* o = out + 2 * done;
    for (int k = 0; k < 2 * n; ++k) {
      // Clamped after summing: two buffers at 30000 and 10000 give 32767 instead of wrapping to a
      // negative sample.
      const float v = std::clamp(acc[k], -32768.0f, 32767.0f);
      o[k] = static_cast<std::int16_t>(std::lrint(v));
    }
    done += n;
  }
}

// Stands for a claim on the shared output. The constructor and destructor count these claims under
// the device lock, and it keeps no list of the buffers it makes.
class SoundDevice final : public IDirectSound8 {
 public:
  SoundDevice() {
    DeviceState& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    ++d.objects;
    OpenDeviceLocked(d);
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceOf<IDirectSound8>(this, iid, object, IID_IDirectSound8);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || desc->dwSize != sizeof(DSBUFFERDESC) || !desc->lpwfxFormat)
      return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    if (!FormatAccepted(format)) return DSERR_BADFORMAT;
    const DWORD bytes = desc->dwBufferBytes;
    if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;

    std::unique_ptr<std::uint8_t[]> samples(new (std::nothrow) std::uint8_t[bytes]);
    if (!samples) return DSERR_OUTOFMEMORY;
    // Silence until written: unsigned 8-bit samples are centred on 128.
    std::memset(samples.get(), format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
    SoundBuffer* b =
        new (std::nothrow) SoundBuffer(std::move(samples), bytes, format, desc->dwFlags);
    if (!b) return DSERR_OUTOFMEMORY;
    {
      Mixer& m = M();
      std::lock_guard<std::mutex> hold(m.lock);
      // Starts at the next value and skips those still held by live buffers, which matters once
      // the count has wrapped. Lookup and entry share one lock, so two threads can't be given the
      // same value.
      SoundHandle h = m.nextHandle;
      while (m.handles.count(h)) h = h == INT32_MAX ? 1 : h + 1;
      m.nextHandle = h == INT32_MAX ? 1 : h + 1;
      b->SetHandle(h);
      m.handles.emplace(h, b);
      // From here the audio thread can see the buffer, but it adds nothing to the mix until Play.
      m.buffers.push_back(b);
    }
    *buffer = b;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
  }

 private:
  ~SoundDevice() {
    DeviceState& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    // Only the last device object closes the output. Buffers still playing then stop moving,
    // because nothing asks for samples.
    if (--d.objects == 0) CloseDeviceLocked(d);
  }

  std::atomic<ULONG> refs_{1};
};

}  // namespace

// Present for callers that start COM first; nothing is set up, so there is nothing to undo.
HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;
  // The constructor tries to open the output and reports no failure, so this succeeds without an
  // audio device too.
  SoundDevice* d = new (std::nothrow) SoundDevice;
  if (!d) return DSERR_OUTOFMEMORY;
  *sound = d;
  return DS_OK;
}

// Reads the handle without the lock, since it is set before CreateSoundBuffer returns the buffer
// and does not change afterwards.
SoundHandle SoundHandleOf(IDirectSoundBuffer* buffer) {
  // Every buffer is one of ours.
  return buffer ? static_cast<SoundBuffer*>(buffer)->handle() : NO_SOUND_HANDLE;
}

// Looks the value up under the mixer lock and adds no reference, so the caller must make sure the
// buffer outlives its use of the pointer.
IDirectSoundBuffer8* SoundBufferOf(SoundHandle handle) {
  if (handle == NO_SOUND_HANDLE) return nullptr;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.handles.find(handle);
  return it == m.handles.end() ? nullptr : it->second;
}

namespace platformtest {

void SetManualMixing(bool manual) {
  DeviceState& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  // Set before the open call, which refuses to open while manual is on. Leaving manual mode
  // reopens the device only if device objects still exist.
  d.manual = manual;
  if (manual)
    CloseDeviceLocked(d);
  else
    OpenDeviceLocked(d);
}

// Takes the callback's path under the same lock, so it moves positions and ends sounds just as
// real playback does. The output needs room for two samples a frame.
void MixFrames(std::int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  std::lock_guard<std::mutex> hold(M().lock);
  MixLocked(out, frames);
}

bool SoundDeviceOpen() {
  DeviceState& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.id != 0;
}

}  // namespace platformtest
