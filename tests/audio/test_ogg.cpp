// The Ogg Vorbis binding: whole-sound buffers, the decoder reading through
// the file layer, and a process without (all of) the library.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "tests/audio/AudioFixture.h"
#include "tests/support/PackWriter.h"

namespace {

using namespace audiotest;

using OggTest = AudioTest;

// Signal-to-noise of the decoded samples against the 16-bit source, in dB.
double SnrDb(const std::vector<float>& source, const std::vector<int>& decoded) {
  // Only the length both have is compared, so a decode that is too short does not lower the result
  // and callers check the size themselves. The tests ask for more than 20 dB, which means noise
  // energy below a hundredth of the signal's: 10 * log10(100 / 1) = 20. The tiny term keeps an
  // exact match from dividing by zero.
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < source.size() && i < decoded.size(); ++i) {
    const double s = source[i] * 32767.0;
    signal += s * s;
    noise += (s - decoded[i]) * (s - decoded[i]);
  }
  return 10 * std::log10(signal / (noise + 1e-9));
}

// 44,100 frames of 2 channels and 2 bytes each make the 176,400 bytes.
TEST_F(OggTest, OneSecondOfStereoFillsA176400ByteBuffer) {
  const std::vector<float> tone = Tone(2, 44100, 44100);
  Write("tone.ogg", EncodeOgg(2, 44100, tone));
  Sounds();
  const SoundHandle h = SoundManager::CreateOggBuffer("tone.ogg", nullptr);
  ASSERT_NE(h, NO_SOUND_HANDLE);
  const Bytes bytes = BufferBytes(h);
  ASSERT_EQ(bytes.size(), 176400u);
  const std::vector<int> samples = Samples16(bytes.data(), bytes.size());
  // Filled to its end with the tone, not with silence.
  EXPECT_GT(SnrDb(tone, samples), 20.0);
  // The last 4,410 frames alone, where a short gap at the end weighs ten times as much. If the
  // last hundredth of the sound were silent, the whole would still reach about 20 dB, but this
  // part only about 10.
  std::vector<float> lastTenth(tone.end() - 8820, tone.end());
  EXPECT_GT(SnrDb(lastTenth, std::vector<int>(samples.end() - 8820, samples.end())), 20.0);
  // The same samples as a decode through the binding.
  EXPECT_EQ(samples, DecodeAll("tone.ogg"));
  // Both the buffer and the full decode have closed their decoders by now.
  EXPECT_EQ(OggOpenDecoders(), 0);
}

// The first and last cases both come to 44,100 bytes, from 22,050 mono frames and from 11,025
// stereo ones. Sizing mono as stereo would double the buffer and fail the exact size check.
TEST_F(OggTest, AnEffectIsSizedByItsOwnChannelCount) {
  struct Case {
    int channels;
    long rate;
    long frames;
  } cases[] = {{1, 22050, 22050}, {1, 44100, 1000}, {2, 22050, 11025}};
  Sounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
    const std::vector<float> tone = Tone(c.channels, c.rate, c.frames);
    Write("fx.ogg", EncodeOgg(c.channels, c.rate, tone));
    const SoundHandle h = SoundManager::CreateOggBuffer("fx.ogg", nullptr);
    ASSERT_NE(h, NO_SOUND_HANDLE);
    const Bytes bytes = BufferBytes(h);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(c.frames * c.channels * 2));
    EXPECT_GT(SnrDb(tone, Samples16(bytes.data(), bytes.size())), 20.0);
    ReleaseSoundBuffer(h);
  }
}

// Four different ways to fail: a valid stream without samples, bytes that are no Ogg file, a sound
// of another format, and no file. The decoder count after each shows that the failure left nothing
// open.
TEST_F(OggTest, FilesThatGiveNoSoundGiveNoBuffer) {
  Sounds();
  Write("empty.ogg", EncodeOgg(2, 44100, {}));
  Write("noise.ogg", Bytes(5000, 0x4F));
  WriteWav("sound.wav", {1, 2, 3, 4});
  const char* files[] = {"empty.ogg", "noise.ogg", "sound.wav", "missing.ogg"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    EXPECT_EQ(SoundManager::CreateOggBuffer(f, nullptr), NO_SOUND_HANDLE);
    EXPECT_EQ(OggOpenDecoders(), 0);
  }
}

TEST_F(OggTest, TheDecoderReadsPackEntriesThroughTheFileLayer) {
  const std::vector<float> tone = Tone(2, 44100, 4410);
  const Bytes ogg = EncodeOgg(2, 44100, tone);
  Sounds();
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed entry" : "stored entry");
    testpack::PackWriter pack;
    pack.Add("data/sounds/packed.ogg", std::string(ogg.begin(), ogg.end()), compressed);
    ASSERT_TRUE(testenv::WriteFile("kp.dat", pack.Build()));
    ASSERT_TRUE(OpenPack("kp.dat"));
    // The entry was added in small letters with forward slashes, so this spelling is found only if
    // the file layer evens out both.
    const SoundHandle h = SoundManager::CreateOggBuffer("data\\sounds\\PACKED.ogg", nullptr);
    // The pack is closed before the buffer is looked at: the sound was decoded whole and no longer
    // needs its file.
    ClosePack();
    ASSERT_NE(h, NO_SOUND_HANDLE);
    const Bytes bytes = BufferBytes(h);
    EXPECT_EQ(bytes.size(), 4410u * 4);
    EXPECT_GT(SnrDb(tone, Samples16(bytes.data(), bytes.size())), 20.0);
    ReleaseSoundBuffer(h);
  }
}

TEST_F(OggTest, ReadOggPcmStopsAtTheEndAndLeavesTheRest) {
  // 100 stereo frames of 16-bit samples are 400 bytes, fewer than the 900 asked for below.
  Write("short.ogg", EncodeOgg(2, 44100, Tone(2, 44100, 100)));
  FileHandle f = FileOpen("short.ogg", "rb");
  ASSERT_NE(f, nullptr);
  OggVorbis_File decoder{};
  ASSERT_EQ(OggOpen(f, &decoder), 0);
  // The marker bytes show how far a read has written: from byte 400 on they must be untouched.
  Bytes dest(1000, 0xAB);
  std::int32_t got = -5;
  ASSERT_TRUE(ReadOggPcm(dest.data(), 900, &decoder, &got));
  EXPECT_EQ(got, 400);
  for (std::size_t i = 400; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xAB) << i;
  // With nothing left the read returns false and does not write the count, so a caller can't rely
  // on it being set to 0.
  got = -5;
  EXPECT_FALSE(ReadOggPcm(dest.data(), 900, &decoder, &got));
  EXPECT_EQ(got, -5);
  // Looping fill: the stream again from its start, to the byte.
  Bytes looped(1000, 0xAB);
  // The reads above left the stream at its end; the seek makes the fill begin with the first
  // sample. 1,000 bytes are two and a half rounds of 400, so byte 850 must equal byte 50.
  ASSERT_EQ(OggPcmSeekPage(&decoder, 0), 0);
  FillOggLooping(looped.data(), 1000, &decoder);
  for (std::size_t i = 0; i < looped.size(); ++i) ASSERT_EQ(looped[i], dest[i % 400]) << i;
  OggClear(&decoder);
}

// Starting over at the end never yields a byte here, so the fill has to notice that and write
// zeros, or it would loop forever.
TEST_F(OggTest, ALoopingFillOfAStreamWithoutSamplesIsSilence) {
  Write("empty.ogg", EncodeOgg(2, 44100, {}));
  FileHandle f = FileOpen("empty.ogg", "rb");
  ASSERT_NE(f, nullptr);
  OggVorbis_File decoder{};
  ASSERT_EQ(OggOpen(f, &decoder), 0);
  Bytes dest(4000, 0xAB);
  FillOggLooping(dest.data(), static_cast<std::int32_t>(dest.size()), &decoder);
  EXPECT_EQ(dest, Bytes(4000, 0));
  OggClear(&decoder);
}

// Names of files opened in the folder while `run` runs.
template <class F>
std::vector<std::string> FilesOpenedDuring(const std::string& folder, F run) {
  // The kernel queues the events while `run` works, and they are read afterwards; the non-blocking
  // descriptor ends the reading once the queue is empty. If inotify is not available, `run` is not
  // called and a name that is no file comes back, so the checks fail instead of passing unseen.
  std::vector<std::string> names;
  const int fd = inotify_init1(IN_NONBLOCK);
  if (fd < 0) return {"<no inotify>"};
  inotify_add_watch(fd, folder.c_str(), IN_OPEN);
  run();
  // Aligned because the bytes are read in place as inotify_event.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    // Events differ in length: each is followed by e->len bytes of padded name, which the step to
    // the next one must include. Events on the folder itself have no name.
    for (char* p = buffer; p < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len && !(e->mask & IN_ISDIR)) names.emplace_back(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  return names;
}

TEST_F(OggTest, WithoutTheLibraryNothingOpensAFileAndWavStillPlays) {
  WriteOgg("music.ogg", 2, 0.1);
  WriteWav("click.wav", {500, 500, 500, 500});
  SoundManager* sounds = Sounds();
  // The control: with the library the file is opened.
  std::vector<std::string> opened = FilesOpenedDuring(dir_, [] {
    ReleaseSoundBuffer(SoundManager::CreateOggBuffer("music.ogg", nullptr));
  });
  // Without this check an empty list below would prove nothing, as the watch might simply not
  // work.
  EXPECT_NE(std::find(opened.begin(), opened.end(), "music.ogg"), opened.end());

  struct Case {
    const char* what;
    const char* library;
  } cases[] = {
      {"no such library", "libkestrune-no-such-library.so"},
      // The codec library is there but holds none of the file functions.
      {"a library without the six functions", "libvorbis.so.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed attempt leaves no library bound, not even the one that worked before.
    EXPECT_FALSE(BindVorbisFile(c.library));
    EXPECT_FALSE(IsVorbisFileBound());
    opened = FilesOpenedDuring(dir_, [] {
      EXPECT_EQ(SoundManager::CreateOggBuffer("music.ogg", nullptr), NO_SOUND_HANDLE);
    });
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(opened.empty()) << opened.front();
    EXPECT_FALSE(sounds->AddSound(Def("music"), "music.ogg"));
    EXPECT_NE(Log().find("Can't load sound buffer:music.ogg"), std::string::npos);
    // Either will do: the sound is added now or is defined already. The music below is handled the
    // same way.
    EXPECT_TRUE(sounds->AddSound(Def("click"), "click.wav") || sounds->FindSound("click"));
    EXPECT_NE(sounds->Play("click"), NO_SOUND_HANDLE);
    MusicManager* music = MusicManager::Instance();
    EXPECT_TRUE(music->AddMusic("theme", "music.ogg", 1.0f) || music->FindMusic("theme"));
    EXPECT_EQ(music->Play("theme"), NO_SOUND_HANDLE);
    EXPECT_EQ(music->GetPlayerBuffer(0), NO_SOUND_HANDLE);
    EXPECT_EQ(music->GetPlayerBuffer(1), NO_SOUND_HANDLE);
    // Nothing called through the missing functions: the manager went on.
    music->UpdateStream(0.02f);
    // The next case starts with new managers, so the old pointer must be fetched again.
    DestroyAudio();
    sounds = Sounds();
  }
  // The failed attempts are not final: the same process can bind the real library and decode
  // again.
  ASSERT_TRUE(BindVorbisFile(kVorbisFileLibrary));
  const SoundHandle h = SoundManager::CreateOggBuffer("music.ogg", nullptr);
  EXPECT_NE(h, NO_SOUND_HANDLE);
}

TEST_F(OggTest, TheLibraryStaysWhileADecoderIsOpen) {
  WriteOgg("a.ogg", 2, 0.1);
  FileHandle f = FileOpen("a.ogg", "rb");
  OggVorbis_File decoder{};
  ASSERT_EQ(OggOpen(f, &decoder), 0);
  EXPECT_EQ(OggOpenDecoders(), 1);
  // Has no effect while the decoder is open, since its later read and clear still call into the
  // library. Once OggClear has brought the count to 0, the same call does unbind.
  UnbindVorbisFile();
  ASSERT_TRUE(IsVorbisFileBound());
  Bytes pcm(400);
  // The byte count is optional: null is accepted.
  EXPECT_TRUE(ReadOggPcm(pcm.data(), 400, &decoder, nullptr));
  OggClear(&decoder);
  EXPECT_EQ(OggOpenDecoders(), 0);
  UnbindVorbisFile();
  EXPECT_FALSE(IsVorbisFileBound());
  // The decoder is cleared and the library gone, so the read has to report failure without calling
  // into it.
  EXPECT_FALSE(ReadOggPcm(pcm.data(), 400, &decoder, nullptr));
  EXPECT_EQ(OggOpen(nullptr, &decoder), -1);
}

}  // namespace
