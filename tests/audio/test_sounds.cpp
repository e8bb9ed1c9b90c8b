// Sound effects: the copies of a sound, playing by name, volumes, ducking,
// the slider signal and the log lines of sounds that do not load.
#include "tests/audio/AudioFixture.h"

namespace {

using namespace audiotest;

using SoundTest = AudioTest;

// Samples in the range where attenuation is exact to the unit.
const std::vector<int> kLoud = {16000, -16000, 16000, -16000, 16000, -16000, 16000, -16000};

TEST(VolumeConversion, AttenuationOfVolumes) {
  struct Case {
    float volume;
    std::int32_t attenuation;
  } cases[] = {{1.0f, 0},      {0.75f, -416},   {0.5f, -1003},    {0.25f, -2006},
               {0.1f, -3333},  {0.001f, -9999}, {0.0005f, -10000}, {0.00001f, -10000},
               {0.0f, -10000}, {-1.0f, -10000}, {1.5f, 0},         {100.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST(VolumeConversion, VolumeOfAttenuations) {
  struct Case {
    std::int32_t attenuation;
    float volume;
  } cases[] = {{0, 1.0f}, {-1003, 0.5f}, {-3333, 0.1f}, {-10000, 0.001f}, {500, 1.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(AttenuationToVolume(c.attenuation), c.volume, 0.001f) << c.attenuation;
  // The round trip lands within the unit that truncation takes off.
  for (float v : {0.9f, 0.6f, 0.3f, 0.05f})
    EXPECT_NEAR(AttenuationToVolume(VolumeToAttenuation(v)), v, v * 0.001f) << v;
}

TEST_F(SoundTest, MultiCopiesOverlapUntilEveryOnePlays) {
  WriteWav("multi.wav", kLoud);
  SoundManager* sounds = Sounds();
  ASSERT_TRUE(sounds->AddSound(Def("multi", 3), "multi.wav"));
  std::vector<SoundHandle> handles;
  // Three copies serve the first three calls; the fourth finds none free and gets no handle,
  // rather than cutting off a copy that still plays.
  for (int i = 0; i < 4; ++i) handles.push_back(sounds->Play("multi"));
  EXPECT_NE(handles[0], NO_SOUND_HANDLE);
  EXPECT_NE(handles[1], NO_SOUND_HANDLE);
  EXPECT_NE(handles[2], NO_SOUND_HANDLE);
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_NE(handles[1], handles[2]);
  EXPECT_NE(handles[0], handles[2]);
  EXPECT_EQ(handles[3], NO_SOUND_HANDLE);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sounds->IsPlaying(handles[i]));
  // Once the copies have played out, the first is free again.
  Mix(16);
  EXPECT_FALSE(sounds->IsPlaying(handles[0]));
  // The search for a free copy starts from the front again, so the handle is the one given out
  // first.
  EXPECT_EQ(sounds->Play("multi"), handles[0]);
}

// A looped sound never frees its copy by playing out, so a second Play rewinds the copy that is
// already running instead of layering another loop over it.
TEST_F(SoundTest, ALoopedSoundPlayedAgainRestartsItsFirstCopy) {
  WriteWav("loop.wav", kLoud);
  SoundManager* sounds = Sounds();
  SoundDef def = Def("loop", 2);
  def.looped = 1;
  ASSERT_TRUE(sounds->AddSound(def, "loop.wav"));
  const SoundHandle first = sounds->Play("loop");
  ASSERT_NE(first, NO_SOUND_HANDLE);
  EXPECT_EQ(StatusOf(first), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  Mix(1);
  Mix(1);
  // The position has to be off zero here, or the 0 after the second Play would not prove a rewind.
  EXPECT_EQ(PlayPositionOf(first), 4u);
  EXPECT_EQ(sounds->Play("loop"), first);
  EXPECT_EQ(PlayPositionOf(first), 0u);
  EXPECT_EQ(StatusOf(first), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // The second copy was never started.
  const std::vector<SoundHandle>& copies = sounds->FindSound("loop")->buffers;
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0], first);
  // A status of 0 means neither playing nor looping, so the second copy exists but stays idle.
  EXPECT_EQ(StatusOf(copies[1]), 0u);
}

TEST_F(SoundTest, FilesThatDoNotLoadAreLoggedAndSkipped) {
  // A hundred equal bytes give a file that opens but has no RIFF header, so it fails at a later
  // stage than the missing one and gets the other log line.
  Write("garbage.wav", Bytes(100, 0x11));
  SoundManager* sounds = Sounds();
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"missing.wav", "Can't load sound file:missing.wav"},
      {"garbage.wav", "Can't load sound buffer:garbage.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(sounds->AddSound(Def("s"), c.file));
    // The newline in the search text pins the end of the line, so the file name must be the last
    // thing logged there.
    EXPECT_NE(Log().find(std::string(c.line) + "\n"), std::string::npos) << Log();
    // A failed load must leave no entry under the name; the second case reuses "s" and relies on
    // that.
    EXPECT_EQ(sounds->FindSound("s"), nullptr);
    EXPECT_EQ(sounds->Play("s"), NO_SOUND_HANDLE);
  }
  EXPECT_EQ(sounds->Play(nullptr), NO_SOUND_HANDLE);
}

TEST_F(SoundTest, WithoutTheDeviceEverySoundFailsToLoad) {
  WriteWav("a.wav", kLoud);
  // The manager is taken directly, not through Sounds(), because the device must not be running
  // yet. The file itself is good, so the failure is logged for the buffer and not for the file.
  SoundManager* sounds = SoundManager::Instance();
  EXPECT_FALSE(sounds->AddSound(Def("a"), "a.wav"));
  EXPECT_NE(Log().find("Can't load sound buffer:a.wav"), std::string::npos);
  // Starting it twice keeps the one device.
  ASSERT_TRUE(sounds->InitDirectSound());
  IDirectSound8* device = SoundManager::GetDirectSound();
  ASSERT_TRUE(sounds->InitDirectSound());
  EXPECT_EQ(SoundManager::GetDirectSound(), device);
  // The same name and file now load, which shows that the earlier failure left nothing behind to
  // collide with.
  EXPECT_TRUE(sounds->AddSound(Def("a"), "a.wav"));
}

// Handles of the live buffers made while `run` runs: handles are handed out
// in order, so those between two probe buffers made around it.
template <class F>
std::vector<SoundHandle> LiveBuffersMadeDuring(F run) {
  // The caller must have written probe.wav and started the device, or there are no handles to mark
  // the range.
  const SoundHandle before = SoundManager::CreateWavBuffer("probe.wav");
  run();
  const SoundHandle after = SoundManager::CreateWavBuffer("probe.wav");
  std::vector<SoundHandle> live;
  // Both ends are left out because they are the probes themselves: with probes 2 and 7, handles 3
  // to 6 are looked up. A handle whose buffer has been released finds nothing and is not counted.
  for (SoundHandle h = before + 1; h < after; ++h)
    if (SoundBufferOf(h)) live.push_back(h);
  ReleaseSoundBuffer(before);
  ReleaseSoundBuffer(after);
  return live;
}

TEST_F(SoundTest, ANameKnownInAnyCaseIsDroppedWithItsCopies) {
  WriteWav("probe.wav", kLoud);
  WriteWav("click.wav", kLoud);
  SoundManager* sounds = Sounds();
  SoundDef first = Def("click");
  first.volume = 0.5f;
  ASSERT_TRUE(sounds->AddSound(first, "click.wav"));
  // The second definition differs in case, copy count and volume, so a merge or an overwrite would
  // show in the checks below. An empty result means that any buffers made for the refused sound
  // were released again.
  const std::vector<SoundHandle> leftOver = LiveBuffersMadeDuring([&] {
    SoundDef second = Def("CLICK", 4);
    second.volume = 0.25f;
    EXPECT_FALSE(sounds->AddSound(second, "click.wav"));
  });
  EXPECT_TRUE(leftOver.empty());
  EXPECT_EQ(sounds->GetSoundCount(), 1u);
  const SoundDef* kept = sounds->FindSound("Click");
  ASSERT_NE(kept, nullptr);
  // Lookup ignores case, but the stored name keeps the spelling it was first added with.
  EXPECT_EQ(kept->name, "click");
  EXPECT_EQ(kept->volume, 0.5f);
  EXPECT_EQ(kept->buffers.size(), 1u);
}

TEST_F(SoundTest, PlaySoundVolumesAndTheMasterVolume) {
  WriteWav("v.wav", kLoud);
  SoundManager* sounds = Sounds();
  // This reads the starting value, so it has to come before the first SetMasterVolume.
  EXPECT_EQ(sounds->GetMasterVolume(), 0.75f);
  SoundDef def = Def("v", 1);
  def.volume = 0.8f;
  ASSERT_TRUE(sounds->AddSound(def, "v.wav"));
  // A volume below 1 replaces the sound's own 0.8, while 1 or more selects that 0.8; the two are
  // not multiplied together. The result is then scaled by the master: 1.0 at master 0.75 gives 0.8
  // * 0.75 = 0.6, an attenuation of -739. A master of 0 gives silence whatever the sound asks for.
  struct Case {
    float master, volume;
    std::int32_t expected;
  } cases[] = {
      {0.75f, 0.5f, VolumeToAttenuation(0.5f * 0.75f)},
      {0.75f, 0.99f, VolumeToAttenuation(0.99f * 0.75f)},
      {0.75f, 1.0f, VolumeToAttenuation(0.8f * 0.75f)},
      {0.75f, 2.0f, VolumeToAttenuation(0.8f * 0.75f)},
      {1.0f, 0.5f, VolumeToAttenuation(0.5f)},
      {1.0f, 1.0f, VolumeToAttenuation(0.8f)},
      {0.0f, 1.0f, DSBVOLUME_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.master << ", volume " << c.volume);
    sounds->SetMasterVolume(c.master);
    const SoundHandle h = PlaySound("v", c.volume);
    ASSERT_NE(h, NO_SOUND_HANDLE);
    EXPECT_EQ(VolumeOf(h), c.expected);
    // The sound has a single copy, so it must be stopped before the next case can get a handle.
    sounds->Stop(h);
  }
  // What is heard: 16000 at a gain of 10^(a / 2000).
  sounds->SetMasterVolume(1.0f);
  const SoundHandle h = PlaySound("v", 0.5f);
  const std::vector<int> out = Mix(2);
  // DirectSound counts attenuation in hundredths of a decibel, hence the 2000. Volume 0.5 is
  // -1003, a gain of about 0.315, so 16000 is heard as about 5042.
  const double gain = std::pow(10.0, VolumeToAttenuation(0.5f) / 2000.0);
  EXPECT_NEAR(out[0], 16000 * gain, 1.0);
  EXPECT_NEAR(out[1], -16000 * gain, 1.0);
  // GetVolume does not return the volume passed to PlaySound: it reads 1 although the sound was
  // started at 0.5.
  EXPECT_EQ(sounds->GetVolume(h), 1.0f);
  EXPECT_EQ(PlaySound("unknown", 0.5f), NO_SOUND_HANDLE);
}

TEST_F(SoundTest, HandleOperationsIgnoreNoHandle) {
  WriteWav("h.wav", kLoud);
  SoundManager* sounds = Sounds();
  SoundDef def = Def("h");
  // The sound loops so that the last check can tell whether Restart brings the looping flag back.
  def.looped = 1;
  ASSERT_TRUE(sounds->AddSound(def, "h.wav"));
  sounds->Stop(NO_SOUND_HANDLE);
  sounds->Restart(NO_SOUND_HANDLE);
  sounds->SetVolume(NO_SOUND_HANDLE, 0.5f);
  EXPECT_FALSE(sounds->IsPlaying(NO_SOUND_HANDLE));
  EXPECT_EQ(sounds->GetVolume(NO_SOUND_HANDLE), 0.0f);

  const SoundHandle h = sounds->Play("h");
  Mix(2);
  sounds->Stop(h);
  EXPECT_FALSE(sounds->IsPlaying(h));
  // Stop leaves the play position where it was, so the 0 after Restart comes from Restart itself.
  EXPECT_NE(PlayPositionOf(h), 0u);
  // Restart plays from the start; it loops only when the buffer looped
  // at the time, and a stopped buffer does not.
  sounds->Restart(h);
  EXPECT_EQ(PlayPositionOf(h), 0u);
  EXPECT_EQ(StatusOf(h), DSBSTATUS_PLAYING);
}

TEST_F(SoundTest, PlayCategoryPlaysEverySoundOfItsKey) {
  WriteWav("c.wav", kLoud);
  SoundManager* sounds = Sounds();
  const struct {
    const char* name;
    char category;
  } defs[] = {{"b", 'x'}, {"a", 'x'}, {"c", 'y'}, {"d", 0}};
  // The four sounds share one file and differ in key only. "d" has key 0 and must stay silent
  // along with "c", whose key is a different letter.
  for (const auto& d : defs) {
    SoundDef def = Def(d.name);
    def.category = d.category;
    ASSERT_TRUE(sounds->AddSound(def, "c.wav"));
  }
  sounds->PlayCategory('x');
  for (const auto& d : defs)
    EXPECT_EQ(sounds->IsPlaying(sounds->FindSound(d.name)->buffers[0]), d.category == 'x') << d.name;
}

TEST_F(SoundTest, ASoundThatDucksLowersTheMusic) {
  WriteWav("duck.wav", kLoud);
  SoundManager* sounds = Sounds();
  SoundDef ducking = Def("duck");
  ducking.music_time = 2.0f;
  ducking.music_volume = 0.3f;
  ASSERT_TRUE(sounds->AddSound(ducking, "duck.wav"));
  ASSERT_TRUE(sounds->AddSound(Def("plain"), "duck.wav"));
  // The plain sound has to go first: playing it must not create the music manager, and once "duck"
  // has created it that could no longer be seen.
  sounds->Play("plain");
  EXPECT_FALSE(MusicManager::Exists());
  sounds->Play("duck");
  ASSERT_TRUE(MusicManager::Exists());
  // The factor is in force as soon as Play returns, before any time has passed.
  EXPECT_EQ(MusicManager::Instance()->GetDuckFactor(), 0.3f);
}

TEST_F(SoundTest, TheSoundSliderSetsTheMasterVolumeByItsName) {
  WriteWav("d.wav", kLoud);
  SoundManager* sounds = Sounds();
  ASSERT_TRUE(sounds->AddSound(Def("default"), "d.wav"));
  const SoundHandle sample = sounds->FindSound("default")->buffers[0];
  // The name is matched as a case-sensitive prefix: "snd" and "sndVolume" pass, while "Snd" and
  // "xsnd" do not. A matching node that is no slider has no value to read, so it triggers the
  // sample alone.
  struct Case {
    const char* name;
    bool slider;
    unsigned signal;
    float expectedVolume;
    bool plays;
  } cases[] = {
      {"snd", true, SIGNAL_SLIDER_COMMITTED, 0.4f, true},
      {"sndVolume", true, SIGNAL_SLIDER_COMMITTED, 0.4f, true},
      {"Snd", true, SIGNAL_SLIDER_COMMITTED, 0.75f, false},
      {"mus", true, SIGNAL_SLIDER_COMMITTED, 0.75f, false},
      {"xsnd", true, SIGNAL_SLIDER_COMMITTED, 0.75f, false},
      // Not a slider: the volume stays, the sample still sounds.
      {"snd", false, SIGNAL_SLIDER_COMMITTED, 0.75f, true},
      // Only the committed value counts.
      {"snd", true, SIGNAL_SLIDER_CHANGING, 0.75f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.slider ? " slider" : " node") << " signal " << c.signal);
    // Volume and sample are reset for each case, or a match in one row would leak into the next.
    sounds->SetMasterVolume(0.75f);
    sounds->Stop(sample);
    FakeSlider slider(c.name, 0.4f);
    TransformNode node(c.name);
    Emit(c.signal, c.slider ? static_cast<TransformNode*>(&slider) : &node);
    EXPECT_EQ(sounds->GetMasterVolume(), c.expectedVolume);
    EXPECT_EQ(sounds->IsPlaying(sample), c.plays);
    if (c.plays) {
      // The sample is heard at the new master volume, so the volume must be set before the sample
      // starts.
      EXPECT_EQ(VolumeOf(sample), VolumeToAttenuation(c.expectedVolume));
    }
  }
  // A signal without a sender must be tolerated.
  Emit(SIGNAL_SLIDER_COMMITTED, nullptr);
}

TEST_F(SoundTest, TheSliderWithoutADefaultSoundOnlySetsTheVolume) {
  SoundManager* sounds = Sounds();
  FakeSlider slider("snd", 0.2f);
  Emit(SIGNAL_SLIDER_COMMITTED, &slider);
  // The volume does not depend on the sample: with no sound named "default" loaded, the value
  // still takes effect.
  EXPECT_EQ(sounds->GetMasterVolume(), 0.2f);
}

TEST_F(SoundTest, DestructionReleasesEveryBuffer) {
  WriteWav("r.wav", kLoud);
  SoundManager* sounds = Sounds();
  ASSERT_TRUE(sounds->AddSound(Def("r", 3), "r.wav"));
  // The handles are copied because the definition that holds them goes away with the manager, and
  // they are still looked up afterwards.
  const std::vector<SoundHandle> handles = sounds->FindSound("r")->buffers;
  for (SoundHandle h : handles) EXPECT_NE(SoundBufferOf(h), nullptr);
  DestroyAudio();
  EXPECT_EQ(SoundManager::GetDirectSound(), nullptr);
  for (SoundHandle h : handles) EXPECT_EQ(SoundBufferOf(h), nullptr);
}

}  // namespace
