// Fuzz target: a sound file of any bytes read as WAV (the RIFF reader and
// the buffer it makes) and as Ogg Vorbis (the decoder over the file layer,
// sized and filled as an effect), with the mixer stepped over the result.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "audio/WavFile.h"
#include "platform/DSoundTestHooks.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    char folder[] = "/tmp/kestrune-fuzz-sound-XXXXXX";
    const char* made = mkdtemp(folder);
    return std::string(made ? made : "/tmp") + "/input.snd";
  }();
  return path;
}

void Hear(SoundHandle h) {
  IDirectSoundBuffer8* b = SoundBufferOf(h);
  if (!b) return;
  b->Play(0, 0, 0);
  std::vector<std::int16_t> out(2 * 256);
  platformtest::MixFrames(out.data(), 256);
  ReleaseSoundBuffer(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SoundManager* sounds = [] {
    platformtest::SetManualMixing(true);
    SoundManager* s = SoundManager::Instance();
    s->InitDirectSound();
    return s;
  }();
  std::FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  WAVEFORMATEX format;
  std::vector<std::uint8_t> pcm;
  if (ReadWavFile(FilePath().c_str(), &format, &pcm) && pcm.size() > size) __builtin_trap();
  Hear(SoundManager::CreateWavBuffer(FilePath().c_str()));
  Hear(SoundManager::CreateOggBuffer(FilePath().c_str(), nullptr));
  (void)sounds;
  return 0;
}
