// Fuzz target: sound and music files, the "Sounds"/"Sound" and
// "Musics"/"Music" elements with their includes, over a folder of small WAV
// and Ogg Vorbis files and of data files that include one another (a ring
// among them). Every sound and music the input names is then played: sounds
// in all their copies, by category and with ducking; musics faded into one
// another while the mixer and the music steps run.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/audio/SoundFiles.h"
#include "tests/fuzz/FuzzAudio.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

using namespace audiotest;

// More copies than this are passed over in the input: each decodes the
// sound again.
constexpr int kMaxCopies = 8;
constexpr int kStepFrames = 4410;  // 0.1 s

void WriteFiles() {
  Bytes tick;
  for (int i = 0; i < 100; ++i) tick.push_back(static_cast<std::uint8_t>(128 + (i % 20) * 4));
  fuzzfiles::Write("tick.wav", Wav().Fmt(1, 1, 11025, 8).Data(tick).Build());
  Bytes chime;
  for (float v : Tone(2, 44100, 300))
    PutU16(chime, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 20000)));
  fuzzfiles::Write("chime.wav", Wav().Fmt(1, 2, 44100, 16).Data(chime).Build());
  fuzzfiles::Write("tune.ogg", EncodeOgg(2, 44100, Tone(2, 44100, 4410)));
  fuzzfiles::Write("mono.ogg", EncodeOgg(1, 22050, Tone(1, 22050, 1100)));
  // A format chunk too short for any format.
  fuzzfiles::Write("broken.wav", Wav().Chunk("fmt ", {1, 0}).Build());
  fuzzfiles::Write("sounds.xml",
                   std::string("<Sounds><Sound name=\"tick\" filename=\"tick.wav\" multi=\"2\"/>"
                               "<Sound name=\"chime\" filename=\"chime.wav\" key=\"c\" "
                               "music_time=\"0.2\" music_volume=\"0.3\"/></Sounds>"));
  fuzzfiles::Write("musics.xml",
                   std::string("<Musics><Music name=\"tune\" val=\"tune.ogg\" volume=\"0.8\"/>"
                               "<Music name=\"mono\" val=\"mono.ogg\" volume=\"1\"/></Musics>"));
  fuzzfiles::Write("ring.xml", std::string("<Data><Sound name=\"ring.xml\"/>"
                                           "<Music name=\"sounds.xml\"/></Data>"));
}

void PlaySounds(const std::string& text) {
  SoundManager* sounds = SoundManager::Instance();
  std::vector<std::string> names = fuzzfiles::Values(text, "Sound", "name");
  names.insert(names.end(), {"tick", "chime", "missing"});
  for (const std::string& name : names) {
    const SoundHandle h = PlaySound(name.c_str(), 0.5f);
    for (int copy = 0; copy <= kMaxCopies; ++copy) sounds->Play(name.c_str());
    sounds->SetVolume(h, 0.3f);
    sounds->Restart(h);
    fuzzaudio::Step(kStepFrames);
    if (sounds->IsPlaying(h)) sounds->Stop(h);
  }
  for (const std::string& key : fuzzfiles::Values(text, "Sound", "key"))
    sounds->PlayCategory(key.empty() ? 0 : key[0]);
  fuzzaudio::Step(kStepFrames);
}

void PlayMusics(const std::string& text) {
  MusicManager* music = MusicManager::Instance();
  music->SetFadeTime(0.1f);
  std::vector<std::string> names = fuzzfiles::Values(text, "Music", "name");
  names.insert(names.end(), {"tune", "mono"});
  for (const std::string& name : names) {
    music->Play(name.c_str());
    for (int step = 0; step < 6; ++step) fuzzaudio::Step(kStepFrames);
  }
  music->Duck(0.1f, 0.2f);
  music->Pause();
  music->Resume();
  for (int step = 0; step < 3; ++step) fuzzaudio::Step(kStepFrames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzzaudio::Start();
    WriteFiles();
    return true;
  }();
  (void)ready;
  if (!fuzzfiles::TakeXmlInput(data, size, kMaxCopies)) return 0;
  const std::string text = fuzzfiles::Text(data, size);
  fuzzfiles::App()->LoadDataFile("input.xml", nullptr);
  PlaySounds(text);
  PlayMusics(text);
  fuzzaudio::TakeDown();
  return 0;
}
