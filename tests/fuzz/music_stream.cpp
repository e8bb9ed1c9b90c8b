// Fuzz target: streamed music over an Ogg Vorbis file of any bytes. The
// input plays as music, is ducked, cross-fades into a good music and back
// (its player's ring is reused for it), is paused, resumed and stopped,
// while the rings move on and the music steps refill them block by block,
// so that the decoder runs through the input, loops it and seeks in it.
#include <cstdint>

#include "audio/VorbisFile.h"
#include "tests/audio/SoundFiles.h"
#include "tests/fuzz/FuzzAudio.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

// 20 ms of output a step, as the music thread sees between its steps.
constexpr int kStepFrames = 882;

// A step that also moves each player's ring on by a block, as a second of
// output would (mixing that second is most of the time and none of the
// decoding), so that every step refills a block.
void Steps(int count) {
  MusicManager* music = MusicManager::Instance();
  for (int i = 0; i < count; ++i) {
    for (int player = 0; player < MusicManager::kPlayers; ++player) {
      IDirectSoundBuffer8* ring = SoundBufferOf(music->GetPlayerBuffer(player));
      DWORD play = 0, write = 0;
      if (!ring || FAILED(ring->GetCurrentPosition(&play, &write))) continue;
      ring->SetCurrentPosition((play / kOggBlockBytes + 1) % kOggRingBlocks * kOggBlockBytes);
    }
    fuzzaudio::Step(kStepFrames);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzzaudio::Start();
    using audiotest::EncodeOgg;
    using audiotest::Tone;
    fuzzfiles::Write("good.ogg", EncodeOgg(2, 44100, Tone(2, 44100, 13230)));
    return true;
  }();
  (void)ready;
  if (size > fuzzfiles::kMaxInput) return 0;
  fuzzfiles::Write("input.ogg", data, size);

  SoundManager::Instance()->InitDirectSound();
  MusicManager* music = MusicManager::Instance();
  music->AddMusic("input", "input.ogg", 1.0f);
  music->AddMusic("good", "good.ogg", 0.7f);
  music->SetFadeTime(0.1f);
  music->SetVolume(0.9f);

  const SoundHandle first = music->Play("input");
  Steps(6);
  music->Duck(0.3f, 0.25f);
  music->Play("good");
  Steps(3);
  music->Play("input");
  music->Duck(0.1f, 0.5f);
  Steps(6);
  music->Pause();
  music->Resume();
  music->SetVolume(0.4f);
  music->Stop(first);
  Steps(2);
  fuzzaudio::TakeDown();
  return 0;
}
