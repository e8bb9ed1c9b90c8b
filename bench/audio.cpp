// The music thread's decoding cost. Each step of the thread comes every
// 20 ms; most only move the fades, and one in fifty decodes the next second
// of music into the ring. "share_of_real_time" is the thread's busy time per
// step divided by the step's 20 ms (0.01 = 1 % of one core); the refill
// benchmark gives the one step that decodes, the worst the thread sees. The
// mixer's own cost is in bench/mixer.cpp and is left out here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "audio/VorbisFile.h"
#include "framework/File.h"
#include "platform/DSoundTestHooks.h"
#include "tests/audio/OggEncoder.h"

namespace {

constexpr double kStepSeconds = 0.02;
constexpr int kFramesPerStep = 882;

// Ten seconds of stereo music-like sound (a chord with a little noise) as
// an Ogg Vorbis file at the encoder's middle quality.
std::string MakeMusicFile() {
  char folder[] = "/tmp/kestrune-bench-XXXXXX";
  if (!mkdtemp(folder)) return "";
  const std::string path = std::string(folder) + "/music.ogg";
  const long frames = 44100 * 10;
  std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
  std::uint32_t noise = 1;
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    for (int c = 0; c < 2; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.05;
      samples[static_cast<std::size_t>(i * 2 + c)] =
          static_cast<float>(0.2 * std::sin(2 * M_PI * 220 * t) +
                             0.15 * std::sin(2 * M_PI * (277.2 + c) * t) +
                             0.1 * std::sin(2 * M_PI * 329.6 * t) + n);
    }
  }
  const audiotest::Bytes ogg = audiotest::EncodeOgg(2, 44100, samples, 0.5f);
  FILE* out = ogg.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (!out) return "";
  const bool written = std::fwrite(ogg.data(), 1, ogg.size(), out) == ogg.size();
  std::fclose(out);
  return written ? path : "";
}

const std::string& MusicFile() {
  static const std::string path = MakeMusicFile();
  return path;
}

// Every step of the thread, timed alone, with 20 ms of output mixed (untimed)
// before each so that the ring's positions move as they do when played.
void BM_MusicStep(benchmark::State& state) {
  if (!IsVorbisFileBound() || MusicFile().empty()) {
    state.SkipWithError("libvorbisfile.so.3 is needed");
    return;
  }
  platformtest::SetManualMixing(true);
  SoundManager::Instance()->InitDirectSound();
  MusicManager* music = MusicManager::Instance();
  music->AddMusic("bench", MusicFile().c_str(), 1.0f);
  music->Play("bench");
  std::vector<std::int16_t> out(kFramesPerStep * 2);
  double busy = 0;
  for (auto _ : state) {
    platformtest::MixFrames(out.data(), kFramesPerStep);
    const auto start = std::chrono::steady_clock::now();
    music->UpdateStream(static_cast<float>(kStepSeconds));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took);
    busy += took;
  }
  state.counters["share_of_real_time"] = busy / static_cast<double>(state.iterations()) / kStepSeconds;
  Singleton<MusicManager>::Destroy();
  Singleton<SoundManager>::Destroy();
  platformtest::SetManualMixing(false);
}
BENCHMARK(BM_MusicStep)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The step that decodes: one ring block, one second of music.
void BM_BlockRefill(benchmark::State& state) {
  if (!IsVorbisFileBound() || MusicFile().empty()) {
    state.SkipWithError("libvorbisfile.so.3 is needed");
    return;
  }
  FileHandle f = FileOpen(MusicFile().c_str(), "rb");
  OggVorbis_File decoder{};
  if (!f || OggOpen(f, &decoder) != 0) {
    state.SkipWithError("the music does not open");
    return;
  }
  std::vector<std::uint8_t> block(kOggBlockBytes);
  double busy = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FillOggLooping(block.data(), static_cast<std::int32_t>(block.size()), &decoder);
    benchmark::DoNotOptimize(block.data());
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  OggClear(&decoder);
  const double perBlock = busy / static_cast<double>(state.iterations());
  state.counters["share_of_its_step"] = perBlock / kStepSeconds;
  // A block is one second of music.
  state.counters["share_of_real_time"] = perBlock / 1.0;
}
BENCHMARK(BM_BlockRefill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!MusicFile().empty()) {
    std::remove(MusicFile().c_str());
    rmdir(MusicFile().substr(0, MusicFile().rfind('/')).c_str());
  }
  return 0;
}
