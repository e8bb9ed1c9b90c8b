// Sound and music files read through the loaders: every attribute, the
// defaults, the log lines, files included by elements outside their lists,
// and files that include themselves.
#include <dirent.h>

#include "tests/audio/AudioFixture.h"

#include "framework/Application.h"

namespace {

using namespace audiotest;

// A bare application, enough to call LoadDataFile and GetError on.
class FileApp : public Application {
 public:
  FileApp() : Application(nullptr) {}
};

class AudioFilesTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    app = new FileApp;
    WriteWav("click.wav", {100, -100, 200, -200});
    WriteOgg("fx.ogg", 1, 0.05);
    WriteOgg("a.ogg", 2, 0.2);
  }
  // The reverse of SetUp: the application goes before the base fixture takes down what it was made
  // on top of.
  void TearDown() override {
    delete app;
    AudioTest::TearDown();
  }
  // A failed ASSERT returns from this helper only; the test that called it records the failure and
  // runs on.
  static void WriteText(const std::string& name, const std::string& text) {
    ASSERT_TRUE(testenv::WriteFile(name, text));
  }
  // Occurrences of the text in the log so far. The search moves on by one character, so
  // overlapping matches count too: "aa" is in "aaa" twice. The log grows through a test, so a
  // check on one step has to compare with an earlier count.
  std::size_t Count(const std::string& text) const {
    const std::string log = Log();
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // Owned by the fixture: made in SetUp, deleted in TearDown.
  FileApp* app = nullptr;
};

// Linux lists one entry per thread of the process in this folder; "." and ".." are skipped. The
// result is 0 if the folder can't be opened.
int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

TEST_F(AudioFilesTest, SoundsWithEveryAttributeAndTheirDefaults) {
  // The last three elements add no sound: one file is missing, one exists but is XML, and "CLICK"
  // repeats "click" in other letters.
  WriteText("sounds.xml",
            "<Sounds>\n"
            "  <Sound name=\"click\" filename=\"click.wav\" multi=\"3\" volume=\"0.5\" looped=\"true\"\n"
            "         music_volume=\"0.3\" music_time=\"2\" key=\"xyz\"/>\n"
            "  <Sound name=\"plain\" filename=\"click.wav\" multi=\"0\" volume=\"0\" looped=\"1\"/>\n"
            "  <Sound name=\"ogg\" filename=\"fx.ogg\"/>\n"
            "  <Sound name=\"missing\" filename=\"missing.wav\"/>\n"
            "  <Sound name=\"broken\" filename=\"sounds.xml\"/>\n"
            "  <Sound name=\"CLICK\" filename=\"click.wav\" volume=\"0.9\"/>\n"
            "</Sounds>\n");
  ASSERT_TRUE(app->LoadDataFile("sounds.xml", nullptr));
  SoundManager* sounds = SoundManager::Instance();
  EXPECT_NE(SoundManager::GetDirectSound(), nullptr);
  EXPECT_EQ(sounds->GetSoundCount(), 3u);

  const SoundDef* click = sounds->FindSound("click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name, "click");
  EXPECT_EQ(click->count, 3);
  EXPECT_EQ(click->buffers.size(), 3u);
  EXPECT_EQ(click->volume, 0.5f);
  EXPECT_EQ(click->looped, 1);
  EXPECT_EQ(click->music_volume, 0.3f);
  EXPECT_EQ(click->music_time, 2.0f);
  // Only the first character of the key is kept.
  EXPECT_EQ(click->category, 'x');

  const SoundDef* plain = sounds->FindSound("plain");
  ASSERT_NE(plain, nullptr);
  // Zero is not taken literally for these two attributes: multi="0" still gives one buffer, and
  // volume="0" gives full volume.
  EXPECT_EQ(plain->count, 1);
  EXPECT_EQ(plain->volume, 1.0f);
  EXPECT_EQ(plain->looped, 0);  // only "true" is true
  EXPECT_EQ(plain->music_volume, 0.0f);
  EXPECT_EQ(plain->music_time, 0.0f);
  EXPECT_EQ(plain->category, 0);

  // Defined as "ogg" and found as "OGG": sound names ignore case, which is also why "CLICK" above
  // was a duplicate.
  const SoundDef* ogg = sounds->FindSound("OGG");
  ASSERT_NE(ogg, nullptr);
  // 0.05 s at 44,100 Hz is 2,205 frames of one 16-bit sample, so 4,410 bytes.
  EXPECT_EQ(BufferBytes(ogg->buffers[0]).size(), 2205u * 2);

  EXPECT_EQ(Count("Can't load sound file:missing.wav\n"), 1u);
  EXPECT_EQ(Count("Can't load sound buffer:sounds.xml\n"), 1u);
  EXPECT_EQ(sounds->FindSound("missing"), nullptr);
  // Loading went on after them, and no error text was set.
  EXPECT_EQ(app->GetError(), nullptr);
  EXPECT_EQ(sounds->Play("plain") != NO_SOUND_HANDLE, true);
}

TEST_F(AudioFilesTest, ASoundOrMusicElementOutsideItsListIncludesAFile) {
  WriteText("more_sounds.xml", "<Sounds><Sound name=\"extra\" filename=\"click.wav\"/></Sounds>");
  WriteText("more_music.xml", "<Musics><Music name=\"song\" val=\"a.ogg\" volume=\"1\"/></Musics>");
  // Here the name attribute is a path, not the name of a sound or music, because the elements
  // stand directly under the root. The third path leads nowhere: that costs a log line, and the
  // load as a whole still succeeds.
  WriteText("main.xml",
            "<Root>\n"
            "  <Sound name=\"more_sounds.xml\"/>\n"
            "  <Music name=\"more_music.xml\"/>\n"
            "  <Sound name=\"nothing_here.xml\"/>\n"
            "</Root>\n");
  ASSERT_TRUE(app->LoadDataFile("main.xml", nullptr));
  EXPECT_NE(SoundManager::Instance()->FindSound("extra"), nullptr);
  EXPECT_NE(MusicManager::Instance()->FindMusic("song"), nullptr);
  EXPECT_EQ(Count("can't load data:nothing_here.xml\n"), 1u);
}

// The first two cases spell their own name differently, in capitals and with a ".\" prefix, so a
// plain comparison of the strings would miss them. The third goes from ring_a to ring_b and back,
// through a Sound and then a Music element, so both kinds must share one record of the files being
// loaded.
TEST_F(AudioFilesTest, AFileThatIncludesItselfIsRefusedInsteadOfLoadedWithoutEnd) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"a sound file naming itself", "self.xml",
       {{"self.xml",
         "<Root><Sound name=\"SELF.xml\"/><Sounds><Sound name=\"s\" filename=\"click.wav\"/></Sounds></Root>"}}},
      {"a music file naming itself", "selfm.xml",
       {{"selfm.xml", "<Root><Music name=\".\\selfm.xml\"/></Root>"}}},
      {"two files naming each other", "ring_a.xml",
       {{"ring_a.xml", "<Root><Sound name=\"ring_b.xml\"/></Root>"},
        {"ring_b.xml", "<Root><Music name=\"ring_a.xml\"/></Root>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.files) WriteText(f.first, f.second);
    // The log keeps the lines of the earlier cases, so each case measures its own increase. It
    // must be exactly one: the ring loads ring_a, then ring_b, and is refused at the second
    // ring_a.
    const std::size_t before = Count("Data file is being loaded already:");
    EXPECT_TRUE(app->LoadDataFile(c.start, nullptr));
    EXPECT_EQ(Count("Data file is being loaded already:"), before + 1);
  }
  // In self.xml the list comes after the refused element, so finding "s" shows that the rest of
  // the file was still read.
  EXPECT_NE(SoundManager::Instance()->FindSound("s"), nullptr);
}

TEST_F(AudioFilesTest, MusicsDefineMusicAndStartTheThreadOnce) {
  WriteText("music.xml",
            "<Musics>\n"
            "  <Music name=\"theme\" val=\"a.ogg\" volume=\"0.8\"/>\n"
            "  <Music name=\"quiet\" val=\"a.ogg\"/>\n"
            "  <Music name=\"theme\" val=\"other.ogg\" volume=\"1\"/>\n"
            "  <Music name=\"gone\" val=\"gone.ogg\" volume=\"1\"/>\n"
            "</Musics>\n");
  WriteText("music2.xml", "<Musics><Music name=\"second\" val=\"a.ogg\" volume=\"1\"/></Musics>");
  // Called before the first thread count, so that threads started along with the sound manager are
  // not taken for the music thread.
  Sounds();
  MusicManager* music = MusicManager::Instance();
  const int threads = ThreadCount();
  ASSERT_TRUE(app->LoadDataFile("music.xml", nullptr));
  EXPECT_TRUE(music->IsThreadRunning());
  // Counted from here: a sanitizer's runtime may start a thread of its own
  // along with the first one the process starts.
  const int running = ThreadCount();
  EXPECT_GT(running, threads);
  ASSERT_TRUE(app->LoadDataFile("music2.xml", nullptr));
  // The second music file finds the thread running and adds no other.
  EXPECT_EQ(ThreadCount(), running);

  ASSERT_NE(music->FindMusic("theme"), nullptr);
  // The first definition stays: the later "theme" changes neither the file nor the volume.
  EXPECT_EQ(music->FindMusic("theme")->file, "a.ogg");
  EXPECT_EQ(music->FindMusic("theme")->volume, 0.8f);
  ASSERT_NE(music->FindMusic("quiet"), nullptr);
  // Without a volume attribute a music gets 0 and is silent, unlike the sound above, where 0
  // turned into 1.
  EXPECT_EQ(music->FindMusic("quiet")->volume, 0.0f);
  EXPECT_NE(music->FindMusic("second"), nullptr);
  EXPECT_EQ(music->FindMusic("gone"), nullptr);
  EXPECT_EQ(Count("Music exists:theme\n"), 1u);
  EXPECT_EQ(Count("Music file don't exist:gone.ogg\n"), 1u);
  EXPECT_NE(music->Play("theme"), NO_SOUND_HANDLE);

  // Exactly one of them was the music thread. A joined thread may linger in
  // the task list for a moment (longer on a loaded machine; 30 s bound it).
  DestroyAudio();
  // The loop only waits; the check after it decides, whether the count was reached or the time ran
  // out.
  for (int i = 0; i < 3000 && ThreadCount() != running - 1; ++i) usleep(10000);
  EXPECT_EQ(ThreadCount(), running - 1);
}

}  // namespace
