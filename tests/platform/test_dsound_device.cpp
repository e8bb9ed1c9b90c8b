// The sound layer with SDL's device (the dummy driver), without any device,
// and used from several threads while the mixer runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Win32.h"
#include "tests/platform/DSoundFixture.h"

namespace {

using dstest::Bytes16;
using dstest::DSoundTest;
using dstest::MakeBuffer;
using dstest::Pcm;

// The audio driver for one test, put back afterwards.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
      had_ = true;
      old_ = old;
    }
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (had_)
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  bool had_ = false;
  std::string old_;
};

template <typename Pred>
bool WaitFor(Pred pred, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    Sleep(5);
  }
  return pred();
}

TEST(DSoundDevice, DummyDriverPlaysInRealTime) {
  AudioDriver driver("dummy");
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  ASSERT_TRUE(platformtest::SoundDeviceOpen());

  // A second of looping stereo moves on by itself, and the write position
  // stays a device period or two ahead of the play position.
  IDirectSoundBuffer8* loop = MakeBuffer(ds, Pcm(2, 16, 44100), 176400);
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD play = 0, write = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        loop->GetCurrentPosition(&play, &write);
        return play > 0;
      },
      30000));
  EXPECT_EQ(write % 4, 0u);
  EXPECT_LT(write, 176400u);
  EXPECT_LE((write + 176400 - play) % 176400, 2u * 4096);

  // A tenth of a second played once ends by itself.
  IDirectSoundBuffer8* once = MakeBuffer(ds, Pcm(1, 8, 22050), 2205);
  ASSERT_NE(once, nullptr);
  ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
  EXPECT_TRUE(WaitFor(
      [&] {
        DWORD s = 1;
        once->GetStatus(&s);
        return s == 0;
      },
      30000));

  // Manual mixing takes the device away and gives it back.
  platformtest::SetManualMixing(true);
  EXPECT_FALSE(platformtest::SoundDeviceOpen());
  platformtest::SetManualMixing(false);
  EXPECT_TRUE(platformtest::SoundDeviceOpen());

  // The device closes with the last device object; buffers stay.
  IDirectSound8* second = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DS_OK);
  ds->Release();
  EXPECT_TRUE(platformtest::SoundDeviceOpen());
  second->Release();
  EXPECT_FALSE(platformtest::SoundDeviceOpen());
  DWORD s = 0;
  EXPECT_EQ(loop->GetStatus(&s), DS_OK);
  EXPECT_EQ(s, 5u);
  loop->Release();
  once->Release();
}

TEST(DSoundDevice, WithoutAnyDeviceNothingButSoundChanges) {
  AudioDriver driver("no-such-audio-driver");
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  ASSERT_NE(ds, nullptr);
  EXPECT_FALSE(platformtest::SoundDeviceOpen());
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
  IDirectSoundBuffer8* b = MakeBuffer(ds, Pcm(2, 16, 44100), 400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->SetVolume(-416), DS_OK);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  Sleep(50);
  DWORD s = 0, play = 1, write = 1;
  EXPECT_EQ(b->GetStatus(&s), DS_OK);
  EXPECT_EQ(s, DSBSTATUS_PLAYING);
  EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  b->Release();
  ds->Release();
  CoUninitialize();
}

// Samples the writer puts in the ring: both sides equal, both bytes of each
// sample equal, so a frame or sample made of two writes shows at once.
int Pattern(int v) { return (v % 127 + 1) * 257; }

bool Whole(int left, int right) {
  return left == right && left > 0 && (left & 0xFF) == ((left >> 8) & 0xFF);
}

// A ring refilled a block at a time from one thread while another plays,
// stops, locks, rewinds, makes and releases silent effect buffers, and the
// mixer runs on a third. Every frame the mixer makes must be one the ring
// writer wrote whole.
void RunThreads(IDirectSound8* ds, bool manual, int millis) {
  constexpr DWORD kBlock = 4096;
  constexpr DWORD kRing = 4 * kBlock;
  IDirectSoundBuffer8* ring = MakeBuffer(ds, Pcm(2, 16, 44100), kRing);
  ASSERT_NE(ring, nullptr);
  {
    std::vector<int> first(kRing / 2, Pattern(0));
    dstest::DSoundTest::Write(ring, 0, Bytes16(first));
  }
  ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  std::atomic<bool> stop{false};
  std::atomic<long> mixed{0}, broken{0}, refills{0};

  std::thread mixer;
  if (manual) {
    mixer = std::thread([&] {
      std::vector<std::int16_t> out(1024 * 2);
      while (!stop) {
        platformtest::MixFrames(out.data(), 1024);
        for (int f = 0; f < 1024; ++f)
          if (!Whole(out[2 * f], out[2 * f + 1])) ++broken;
        mixed += 1024;
      }
    });
  }

  std::thread music([&] {
    int v = 1;
    DWORD last = 0;
    while (!stop) {
      DWORD play = 0, write = 0, status = 0;
      ring->GetStatus(&status);
      if (status != 5u) ++broken;
      ring->GetCurrentPosition(&play, &write);
      if (write >= kRing || write % 4 || play >= kRing || play % 4) ++broken;
      DWORD block = write / kBlock + 1;
      if (block > 3) block = 0;
      if (block != last) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (ring->Lock(block * kBlock, kBlock, &p1, &n1, &p2, &n2, 0) == DS_OK) {
          auto* s = static_cast<std::int16_t*>(p1);
          for (DWORD i = 0; i < n1 / 2; ++i) s[i] = static_cast<std::int16_t>(Pattern(v));
          ring->Unlock(p1, n1, p2, 0);
          ++v;
          ++refills;
        }
        last = block;
      }
      // And right where the mixer reads now, which the music never does:
      // even then no frame may come out half old, half new.
      void* p1 = nullptr;
      void* p2 = nullptr;
      DWORD n1 = 0, n2 = 0;
      if (ring->Lock(0, kBlock, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR) == DS_OK) {
        const auto value = static_cast<std::int16_t>(Pattern(v++));
        for (DWORD i = 0; i < n1 / 2; ++i) static_cast<std::int16_t*>(p1)[i] = value;
        for (DWORD i = 0; i < n2 / 2; ++i) static_cast<std::int16_t*>(p2)[i] = value;
        ring->Unlock(p1, n1, p2, n2);
      }
      ring->SetVolume(0);
      std::this_thread::yield();
    }
  });

  // The main thread's effects, silent so that the ring alone is heard. They
  // go on for at least `millis` and then until the other threads have done
  // their share too, which on a loaded machine may take longer; the limit
  // only bounds a failure.
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(millis);
  const auto limit = start + std::chrono::seconds(30);
  std::vector<IDirectSoundBuffer8*> fx;
  int round = 0;
  auto enough = [&] { return round > 100 && refills > 0 && (!manual || mixed > 44100); };
  for (auto now = start; now < until || (!enough() && now < limit);
       now = std::chrono::steady_clock::now()) {
    if (fx.size() < 8) {
      const auto channels = static_cast<WORD>(1 + round % 2);
      const auto bits = static_cast<WORD>(round % 3 ? 16 : 8);
      IDirectSoundBuffer8* b = MakeBuffer(ds, Pcm(channels, bits, 11025u * (1 + round % 4)), 2000);
      ASSERT_NE(b, nullptr);
      b->SetVolume(DSBVOLUME_MIN);
      fx.push_back(b);
    }
    IDirectSoundBuffer8* b = fx[round % fx.size()];
    EXPECT_EQ(SoundBufferOf(SoundHandleOf(b)), b);
    switch (round % 5) {
      case 0:
        b->Play(0, 0, round % 2 ? DSBPLAY_LOOPING : 0);
        break;
      case 1:
        b->SetCurrentPosition(0);
        b->Play(0, 0, 0);
        break;
      case 2: {
        void* p1 = nullptr;
        DWORD n1 = 0;
        if (b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) == DS_OK) {
          std::memset(p1, round & 0xFF, n1);
          b->Unlock(p1, n1, nullptr, 0);
        }
        break;
      }
      case 3:
        b->Stop();
        break;
      default:
        if (round % 7 == 0) {
          fx.erase(fx.begin() + static_cast<long>(round % fx.size()));
          b->Release();
        }
    }
    ++round;
    if (round % 64 == 0) Sleep(1);
  }
  stop = true;
  music.join();
  if (mixer.joinable()) mixer.join();
  for (IDirectSoundBuffer8* b : fx) b->Release();
  ring->Release();

  EXPECT_EQ(broken, 0);
  EXPECT_GT(round, 100);
  EXPECT_GT(refills, 0);
  if (manual) {
    EXPECT_GT(mixed, 44100);
  }
}

TEST_F(DSoundTest, ThreadsPlayAndLockWhileTheMixerRuns) {
  RunThreads(ds, true, 500);
}

TEST(DSoundDevice, ThreadsPlayAndLockWhileTheDeviceMixes) {
  AudioDriver driver("dummy");
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  ASSERT_TRUE(platformtest::SoundDeviceOpen());
  RunThreads(ds, false, 500);
  ds->Release();
}

}  // namespace
