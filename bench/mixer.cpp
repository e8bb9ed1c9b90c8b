// The software mixer's cost: one second of 44,100 Hz stereo output made in
// device-sized pieces while N buffers play, in the formats the game's sound
// files come in. "share_of_real_time" is the mixing time per second of
// sound (0.01 = 1 % of one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/DSound.h"
#include "platform/DSoundTestHooks.h"
#include "tests/platform/DSoundBuffers.h"

namespace {

// Gives a one-second buffer of noise, already playing in a loop, or null when none could be made.
// The caller releases it.
IDirectSoundBuffer8* Looping(IDirectSound8* ds, WORD channels, WORD bits, DWORD rate, LONG volume,
                             int seed) {
  const WAVEFORMATEX f = dstest::Pcm(channels, bits, rate);
  IDirectSoundBuffer8* b = dstest::MakeBuffer(ds, f, f.nAvgBytesPerSec);  // one second
  if (!b) return nullptr;
  void* p = nullptr;
  DWORD n = 0;
  // DSBLOCK_ENTIREBUFFER makes the lock ignore the zero size; n receives the buffer's full length.
  b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  auto* bytes = static_cast<std::uint8_t*>(p);
  std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(seed + 1);
  for (DWORD i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    bytes[i] = static_cast<std::uint8_t>(x >> 24);
  }
  b->Unlock(p, n, nullptr, 0);
  b->SetVolume(volume);
  b->Play(0, 0, DSBPLAY_LOOPING);
  return b;
}

void BM_MixOneSecond(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Mixing is by hand, so the timed loop itself asks for the sound through MixFrames.
  platformtest::SetManualMixing(true);
  IDirectSound8* ds = nullptr;
  DirectSoundCreate8(nullptr, &ds, nullptr);
  struct Format {
    WORD channels, bits;
    DWORD rate;
  };
  const Format formats[] = {{2, 16, 44100}, {1, 16, 22050}, {2, 8, 11025}, {1, 16, 48000}};
  std::vector<IDirectSoundBuffer8*> buffers;
  for (int i = 0; i < count; ++i) {
    const Format& f = formats[i % 4];
    // Volume is in hundredths of a decibel: buffer 15 plays at -1500, or -15 dB. Sixteen buffers
    // use each format four times; a single one is 16-bit stereo at 44,100 Hz.
    buffers.push_back(Looping(ds, f.channels, f.bits, f.rate, -100 * i, i));
  }
  constexpr int kPeriod = 1024;
  std::vector<std::int16_t> out(kPeriod * 2);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < platformtest::kMixRate; done += kPeriod) {
      // The last piece is cut short: 44,100 frames are 43 pieces of 1024 and one of 68.
      const int n = std::min(kPeriod, platformtest::kMixRate - done);
      platformtest::MixFrames(out.data(), n);
      benchmark::DoNotOptimize(out.data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // An iteration makes one second of sound, so its mean time is the share: 5 ms gives 0.005.
  state.counters["share_of_real_time"] = seconds / static_cast<double>(state.iterations());
  for (IDirectSoundBuffer8* b : buffers) b->Release();
  ds->Release();
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
