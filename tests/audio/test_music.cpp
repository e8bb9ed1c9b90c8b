// Streamed music with the mixer and the music steps driven by hand: the
// cross-fade, ducking, the ring refills, pause and resume, the volume
// slider; and one run of the real music thread.
#include <chrono>
#include <thread>

#include "tests/audio/AudioFixture.h"
#include "tests/support/PackWriter.h"

namespace {

using namespace audiotest;

constexpr int kFramesPerStep = 882;  // 20 ms at 44,100 Hz

class MusicTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    Sounds();
    music = MusicManager::Instance();
  }

  void Add(const char* name, double seconds, float volume = 1.0f) {
    const std::string file = std::string(name) + ".ogg";
    WriteOgg(file, 2, seconds);
    ASSERT_TRUE(music->AddMusic(name, file.c_str(), volume));
  }

  // One music step after 20 ms of output; the output is kept when asked.
  void Step(int steps = 1, std::vector<int>* heard = nullptr) {
    for (int i = 0; i < steps; ++i) {
      const std::vector<int> out = Mix(kFramesPerStep);
      if (heard) heard->insert(heard->end(), out.begin(), out.end());
      music->UpdateStream(MusicManager::kStepSeconds);
    }
  }

  // Plays the music and steps until its fade has ended.
  SoundHandle PlayFaded(const char* name) {
    const SoundHandle h = music->Play(name);
    while (music->GetFadeLeft() > 0) Step();
    return h;
  }

  MusicManager* music = nullptr;
};

TEST_F(MusicTest, ACrossFadeOf3SecondsEndsAfter151StepsWithTheOldMusicStopped) {
  Add("A", 2.0);
  Add("B", 2.0);
  const SoundHandle a = PlayFaded("A");
  ASSERT_NE(a, NO_SOUND_HANDLE);
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f));
  EXPECT_STREQ(music->GetCurrentName(), "A");

  const SoundHandle b = music->Play("B");
  ASSERT_NE(b, NO_SOUND_HANDLE);
  EXPECT_NE(b, a);
  EXPECT_STREQ(music->GetCurrentName(), "B");
  EXPECT_EQ(VolumeOf(b), DSBVOLUME_MIN);
  LONG lastA = VolumeOf(a), lastB = VolumeOf(b);
  for (int step = 1; step <= 150; ++step) {
    Step();
    ASSERT_EQ(StatusOf(a), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) << step;
    ASSERT_LE(VolumeOf(a), lastA) << step;
    ASSERT_GE(VolumeOf(b), lastB) << step;
    lastA = VolumeOf(a);
    lastB = VolumeOf(b);
    if (step == 75) {
      // Half way both stand at half the volume.
      EXPECT_NEAR(VolumeOf(a), VolumeToAttenuation(0.375f), 2);
      EXPECT_NEAR(VolumeOf(b), VolumeToAttenuation(0.375f), 2);
    }
  }
  EXPECT_GT(music->GetFadeLeft(), 0.0f);
  Step();
  EXPECT_LE(music->GetFadeLeft(), 0.0f);
  EXPECT_EQ(StatusOf(a), 0u);
  EXPECT_EQ(StatusOf(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(VolumeOf(b), VolumeToAttenuation(0.75f));
  // Stopped, not released: the ring is there for the next music.
  EXPECT_NE(SoundBufferOf(a), nullptr);
  EXPECT_STREQ(music->GetCurrentName(), "B");
}

TEST_F(MusicTest, TheMusicsOwnVolumeScalesItsFade) {
  Add("quiet", 1.0, 0.5f);
  Add("silent", 1.0, 0.0f);
  SoundHandle h = PlayFaded("quiet");
  EXPECT_EQ(VolumeOf(h), VolumeToAttenuation(0.75f * 0.5f));
  h = music->Play("silent");
  for (int i = 0; i < 160; ++i) {
    Step();
    ASSERT_EQ(VolumeOf(h), DSBVOLUME_MIN) << i;
  }
}

TEST_F(MusicTest, ADuckLowersTheMusicAtOnceAndRecovers) {
  Add("A", 1.0);
  const SoundHandle a = PlayFaded("A");
  music->Duck(2.0f, 0.3f);
  Step();
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f * 0.3f));
  Step(99);
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f * 0.3f));
  Step();
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f));
  EXPECT_EQ(music->GetDuckFactor(), 1.0f);

  // Overlapping ducks keep the lower level and the longer time.
  music->Duck(1.0f, 0.5f);
  music->Duck(2.0f, 0.3f);
  music->Duck(0.5f, 0.6f);
  Step();
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f * 0.3f));
  Step(99);
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f * 0.3f));
  Step();
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f));
}

TEST_F(MusicTest, DucksApplyAfterAFadeThatEndsAtExactlyZero) {
  Add("A", 1.0);
  ASSERT_TRUE(music->SetFadeTime(0.5f));
  const SoundHandle a = music->Play("A");
  music->UpdateStream(0.5f);
  ASSERT_EQ(music->GetFadeLeft(), 0.0f);
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f));
  music->Duck(1.0f, 0.3f);
  Step();
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.75f * 0.3f));
}

TEST_F(MusicTest, ADuckDuringAFadeLowersBothPlayers) {
  Add("A", 1.0);
  Add("B", 1.0);
  const SoundHandle a = PlayFaded("A");
  const SoundHandle b = music->Play("B");
  music->Duck(5.0f, 0.5f);
  Step(75);
  EXPECT_NEAR(VolumeOf(a), VolumeToAttenuation(0.375f * 0.5f), 2);
  EXPECT_NEAR(VolumeOf(b), VolumeToAttenuation(0.375f * 0.5f), 2);
}

// The music from its top, looping, exactly as decoded.
void ExpectLoopOf(const std::vector<int>& heard, const std::vector<int>& music) {
  ASSERT_FALSE(music.empty());
  for (std::size_t i = 0; i < heard.size(); ++i)
    ASSERT_EQ(heard[i], music[i % music.size()]) << "sample " << i << " of " << heard.size();
}

TEST_F(MusicTest, AMusicShorterThanABlockLoopsWithoutGapsOrStaleBytes) {
  // Full volume: what is heard is what was decoded.
  music->SetVolume(1.0f);
  ASSERT_TRUE(music->SetFadeTime(MusicManager::kStepSeconds));
  Add("long1", 5.0);
  Add("long2", 1.0);
  Add("short", 0.3);  // under half a block
  // The first music fills every block of the ring of player 1 ...
  const SoundHandle first = PlayFaded("long1");
  Step(250);
  PlayFaded("long2");
  // ... which the short music then reuses.
  const SoundHandle s = music->Play("short");
  ASSERT_EQ(s, first);
  music->UpdateStream(MusicManager::kStepSeconds);
  ASSERT_LE(music->GetFadeLeft(), 0.0f);
  std::vector<int> heard;
  Step(300, &heard);  // six seconds: every block refilled, and round again
  ExpectLoopOf(heard, DecodeAll("short.ogg"));
}

TEST_F(MusicTest, ALongMusicPlaysThroughTheRingAndLoops) {
  music->SetVolume(1.0f);
  ASSERT_TRUE(music->SetFadeTime(MusicManager::kStepSeconds));
  Add("A", 2.5);
  music->Play("A");
  music->UpdateStream(MusicManager::kStepSeconds);
  std::vector<int> heard;
  Step(400, &heard);  // eight seconds
  ExpectLoopOf(heard, DecodeAll("A.ogg"));
}

TEST_F(MusicTest, PauseStopsBothPlayersAndResumePlaysTheCurrentOne) {
  Add("A", 1.0);
  Add("B", 1.0);
  music->Resume();  // nothing to resume yet
  const SoundHandle a = PlayFaded("A");
  const SoundHandle b = music->Play("B");
  Step(10);
  music->Pause();
  EXPECT_EQ(StatusOf(a), 0u);
  EXPECT_EQ(StatusOf(b), 0u);
  const DWORD at = PlayPositionOf(b);
  const std::vector<int> silence = Mix(kFramesPerStep);
  EXPECT_EQ(silence, std::vector<int>(silence.size(), 0));
  EXPECT_EQ(PlayPositionOf(b), at);
  Step(5);  // nothing is refilled or moved while paused
  EXPECT_EQ(PlayPositionOf(b), at);

  music->SetVolume(0.5f);
  music->Resume();
  EXPECT_EQ(StatusOf(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(StatusOf(a), 0u);
  EXPECT_EQ(VolumeOf(b), VolumeToAttenuation(0.5f));
  Step(2);
  EXPECT_EQ(PlayPositionOf(b), at + kFramesPerStep * 4);
}

TEST_F(MusicTest, TheSameMusicTwiceOrAnUnknownOneChangesNothing) {
  Add("theme", 1.0);
  const SoundHandle h = PlayFaded("theme");
  const int player = music->GetCurrentPlayer();
  const char* again[] = {"theme", "THEME", "Theme", "unknown", nullptr};
  for (const char* name : again) {
    SCOPED_TRACE(name ? name : "(null)");
    EXPECT_EQ(music->Play(name), NO_SOUND_HANDLE);
    EXPECT_EQ(music->GetCurrentPlayer(), player);
    EXPECT_STREQ(music->GetCurrentName(), "theme");
    EXPECT_LE(music->GetFadeLeft(), 0.0f);
    EXPECT_EQ(StatusOf(h), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  }
  EXPECT_EQ(PlayMusic("theme"), NO_SOUND_HANDLE);
}

TEST_F(MusicTest, ChangingTheMusicClosesThePlayersStreamAndReusesItsRing) {
  Add("A", 1.0);
  Add("B", 1.0);
  Add("C", 1.0);
  const SoundHandle first = PlayFaded("A");
  const SoundHandle second = PlayFaded("B");
  const char* order[] = {"C", "A", "B", "C", "A", "B"};
  for (const char* name : order) {
    SCOPED_TRACE(name);
    const SoundHandle h = PlayFaded(name);
    EXPECT_TRUE(h == first || h == second);
    EXPECT_EQ(OggOpenDecoders(), 2);
  }
  DestroyAudio();
  EXPECT_EQ(OggOpenDecoders(), 0);
  EXPECT_EQ(SoundBufferOf(first), nullptr);
  EXPECT_EQ(SoundBufferOf(second), nullptr);
}

TEST_F(MusicTest, AMusicThatDecodesToNothingGivesNoPlayerAndFreesItsRing) {
  Add("A", 1.0);
  Add("B", 1.0);
  Write("empty.ogg", EncodeOgg(2, 44100, {}));
  ASSERT_TRUE(music->AddMusic("empty", "empty.ogg", 1.0f));
  const SoundHandle a = PlayFaded("A");
  const SoundHandle b = PlayFaded("B");
  // The empty one lands on A's player and would reuse its ring.
  EXPECT_EQ(music->Play("empty"), NO_SOUND_HANDLE);
  EXPECT_EQ(SoundBufferOf(a), nullptr);
  EXPECT_EQ(music->GetPlayerBuffer(music->GetCurrentPlayer()), NO_SOUND_HANDLE);
  EXPECT_EQ(OggOpenDecoders(), 1);
  // The fade still takes the old music out.
  Step(151);
  EXPECT_EQ(StatusOf(b), 0u);
  // And the player makes a new ring for the next music.
  const SoundHandle again = PlayFaded("A");
  EXPECT_NE(again, NO_SOUND_HANDLE);
  EXPECT_EQ(StatusOf(again), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(MusicTest, FadeTimesAndVolumes) {
  struct Case {
    float seconds;
    bool taken;
  } cases[] = {{1.5f, true}, {0.0f, false}, {-1.0f, false}, {0.02f, true}};
  for (const Case& c : cases) {
    const float before = music->GetFadeTime();
    EXPECT_EQ(music->SetFadeTime(c.seconds), c.taken) << c.seconds;
    EXPECT_EQ(music->GetFadeTime(), c.taken ? c.seconds : before) << c.seconds;
  }
  Add("A", 1.0);
  EXPECT_EQ(music->GetVolume(), 0.75f);
  const SoundHandle a = PlayFaded("A");
  music->SetVolume(0.3f);
  EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(0.3f));
  EXPECT_EQ(music->GetVolume(), 0.3f);
  // During a fade the next fade step sets it.
  ASSERT_TRUE(music->SetFadeTime(3.0f));
  Add("B", 1.0);
  const SoundHandle b = music->Play("B");
  music->SetVolume(0.9f);
  EXPECT_EQ(VolumeOf(b), DSBVOLUME_MIN);
  // Stop takes only the players' buffers.
  music->Stop(NO_SOUND_HANDLE);
  music->Stop(b);
  EXPECT_EQ(StatusOf(b), 0u);
}

TEST_F(MusicTest, TheMusicSliderSetsTheVolumeByItsName) {
  Add("A", 1.0);
  const SoundHandle a = PlayFaded("A");
  struct Case {
    const char* name;
    bool slider;
    unsigned signal;
    bool taken;
  } cases[] = {
      {"mus", true, SIGNAL_SLIDER_CHANGING, true},
      {"musicVolume", true, SIGNAL_SLIDER_CHANGING, true},
      {"Mus", true, SIGNAL_SLIDER_CHANGING, false},
      {"snd", true, SIGNAL_SLIDER_CHANGING, false},
      {"mus", false, SIGNAL_SLIDER_CHANGING, false},
      {"mus", true, SIGNAL_SLIDER_COMMITTED, false},
  };
  float value = 0.1f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.slider ? " slider" : " node") << " signal " << c.signal);
    music->SetVolume(0.75f);
    value += 0.1f;
    FakeSlider slider(c.name, value);
    TransformNode node(c.name);
    Emit(c.signal, c.slider ? static_cast<TransformNode*>(&slider) : &node);
    EXPECT_EQ(music->GetVolume(), c.taken ? value : 0.75f);
    EXPECT_EQ(VolumeOf(a), VolumeToAttenuation(music->GetVolume()));
  }
}

TEST_F(MusicTest, MusicDefinitionsAndTheirLogLines) {
  WriteOgg("a.ogg", 2, 0.1);
  EXPECT_TRUE(music->AddMusic("theme", "a.ogg", 0.5f));
  EXPECT_FALSE(music->AddMusic("theme", "a.ogg", 1.0f));
  EXPECT_NE(Log().find("Music exists:theme\n"), std::string::npos);
  EXPECT_EQ(music->FindMusic("theme")->volume, 0.5f);
  EXPECT_FALSE(music->AddMusic("other", "gone.ogg", 1.0f));
  EXPECT_NE(Log().find("Music file don't exist:gone.ogg\n"), std::string::npos);
  EXPECT_EQ(music->FindMusic("other"), nullptr);
  // Names are case-sensitive.
  EXPECT_TRUE(music->AddMusic("Theme", "a.ogg", 1.0f));
  EXPECT_EQ(music->FindMusic("THEME"), nullptr);
}

// The real thread, against SDL's device (the dummy driver here), while the
// main thread reads the same pack: the music lock, the file layer's lock and
// the device's lock all taken from two threads at once.
TEST_F(MusicTest, TheMusicThreadStreamsForASecondAndStopsCleanly) {
  const Bytes ogg = EncodeOgg(2, 44100, Tone(2, 44100, 44100 * 3));
  testpack::PackWriter pack;
  pack.Add("music/a.ogg", std::string(ogg.begin(), ogg.end()), true);
  pack.Add("data/other.txt", std::string(5000, 'x'), true);
  ASSERT_TRUE(testenv::WriteFile("kp.dat", pack.Build()));
  ASSERT_TRUE(OpenPack("kp.dat"));
  DestroyAudio();
  platformtest::SetManualMixing(false);
  Sounds();
  music = MusicManager::Instance();
  ASSERT_TRUE(music->AddMusic("A", "music/a.ogg", 1.0f));
  ASSERT_TRUE(music->SetFadeTime(0.5f));
  const SoundHandle a = music->Play("A");
  ASSERT_NE(a, NO_SOUND_HANDLE);
  music->StartThread();
  music->StartThread();
  EXPECT_TRUE(music->IsThreadRunning());

  // A second of reads at least, and on until the thread has run the fade
  // (25 of its steps), which a loaded machine may delay; the limit only
  // bounds a failure.
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::seconds(1);
  const auto limit = start + std::chrono::seconds(30);
  int reads = 0;
  for (auto now = start; now < until || (music->GetFadeLeft() > 0.0f && now < limit);
       now = std::chrono::steady_clock::now()) {
    FileBuffer other("data/other.txt");
    ASSERT_TRUE(other.IsLoaded());
    ++reads;
    music->SetVolume(0.5f + 0.1f * (reads % 3));
    if (reads % 50 == 0) {
      music->Pause();
      music->Resume();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The fade ran on the thread.
  EXPECT_LE(music->GetFadeLeft(), 0.0f);
  EXPECT_EQ(StatusOf(a), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_TRUE(platformtest::SoundDeviceOpen());
  {
    DWORD play = 0, write = 0;
    SoundBufferOf(a)->GetCurrentPosition(&play, &write);
    EXPECT_GT(write, 0u);
  }
  DestroyAudio();
  EXPECT_EQ(SoundBufferOf(a), nullptr);
  EXPECT_EQ(OggOpenDecoders(), 0);
  ClosePack();
}

}  // namespace
