// The WAV reader: the chunk walk, the format sizes and tags, and data sizes
// that the file does not hold.
#include "tests/audio/AudioFixture.h"

#include "audio/WavFile.h"

namespace {

using namespace audiotest;

using WavTest = AudioTest;

// Eight samples make four stereo frames, 16 bytes in all. Left and right have opposite signs, so
// swapped or shifted channels would not compare equal.
const std::vector<int> kStereo = {100, -100, 2000, -2000, 30000, -30000, -5, 5};

// The format chunk must come first; other chunks are accepted only between it and the data. Only
// tag 1, plain PCM, loads, and format bytes beyond the first 16 are skipped. The case without
// channels passes a block align of 4 explicitly, so that the channel count is its only zero.
TEST_F(WavTest, ChunkOrderFormatSizesAndTags) {
  const Bytes data = Pcm16(kStereo);
  // This payload is 15 bytes long. RIFF normally pads odd chunks to an even length, but the walk
  // moves on by exactly the size stated.
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 'c'};
  struct Case {
    const char* what;
    Bytes file;
    bool loads;
  } cases[] = {
      {"fmt then data", Wav().Fmt(1, 2, 44100, 16).Data(data).Build(), true},
      {"a LIST chunk between fmt and data", Wav().Fmt(1, 2, 44100, 16).Chunk("LIST", list).Data(data).Build(),
       true},
      {"an odd-sized chunk taken without a pad byte",
       Wav().Fmt(1, 2, 44100, 16).Chunk("junk", {1, 2, 3}).Data(data).Build(), true},
      {"18-byte format", Wav().Fmt(1, 2, 44100, 16, 18).Data(data).Build(), true},
      {"20-byte format, 2 extra bytes skipped", Wav().Fmt(1, 2, 44100, 16, 20).Data(data).Build(), true},
      {"data before fmt", Wav().Data(data).Fmt(1, 2, 44100, 16).Build(), false},
      {"another chunk before fmt", Wav().Chunk("LIST", list).Fmt(1, 2, 44100, 16).Data(data).Build(), false},
      {"IEEE float", Wav().Fmt(3, 2, 44100, 32).Data(data).Build(), false},
      {"ADPCM", Wav().Fmt(2, 1, 22050, 4, 20, 256).Data(data).Build(), false},
      {"extensible", Wav().Fmt(0xFFFE, 2, 44100, 16, 40).Data(data).Build(), false},
      {"no channels", Wav().Fmt(1, 0, 44100, 16, 16, 4).Data(data).Build(), false},
      {"block align 0", Wav().Fmt(1, 2, 44100, 16, 16, 0).Data(data).Build(), false},
      {"format size 0", Wav().Chunk("fmt ", {}).Data(data).Build(), false},
      {"no data chunk", Wav().Fmt(1, 2, 44100, 16).Chunk("LIST", list).Build(), false},
      {"empty data chunk", Wav().Fmt(1, 2, 44100, 16).Data({}).Build(), false},
      {"not RIFF", Wav().Fmt(1, 2, 44100, 16).Data(data).Build("RIFX"), false},
      {"not WAVE", Wav().Fmt(1, 2, 44100, 16).Data(data).Build("RIFF", "AVI "), false},
      {"a header cut short", Bytes{'R', 'I', 'F', 'F', 0, 0}, false},
  };
  // The device must be running, or CreateWavBuffer would fail for the good files too.
  Sounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("case.wav", c.file);
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> got;
    // The plain reader and the buffer maker are held to the same verdict on each file, so neither
    // may accept what the other refuses.
    ASSERT_EQ(ReadWavFile("case.wav", &format, &got), c.loads);
    const SoundHandle h = SoundManager::CreateWavBuffer("case.wav");
    EXPECT_EQ(h != NO_SOUND_HANDLE, c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(got, data);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(BufferBytes(h), data);
    ReleaseSoundBuffer(h);
  }
}

TEST_F(WavTest, DataSizeIsClampedToTheBytesInTheFile) {
  const Bytes data = Pcm16(kStereo);
  // The data is 16 bytes long. Claims of 116 or 0xFFFFFFF0 are cut to those 16, while a claim of 8
  // is honoured and the other 8 bytes are left unread. The 64-bit type holds the largest claim
  // without wrapping to a negative number.
  struct Case {
    const char* what;
    std::int64_t declared;
    std::size_t expected;
  } cases[] = {
      {"exact", static_cast<std::int64_t>(data.size()), data.size()},
      {"a little more", static_cast<std::int64_t>(data.size()) + 100, data.size()},
      {"absurd", 0xFFFFFFF0LL, data.size()},
      {"less: only what it says", 8, 8},
  };
  Sounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("clamp.wav", Wav().Fmt(1, 2, 44100, 16).Chunk("data", data, c.declared).Build());
    const SoundHandle h = SoundManager::CreateWavBuffer("clamp.wav");
    ASSERT_NE(h, NO_SOUND_HANDLE);
    EXPECT_EQ(BufferBytes(h), Bytes(data.begin(), data.begin() + static_cast<long>(c.expected)));
    ReleaseSoundBuffer(h);
  }
  // A chunk before "data" that claims more than the file has ends the walk.
  Write("skip.wav", Wav().Fmt(1, 2, 44100, 16).Chunk("LIST", {1, 2}, 0x7FFFFFFF).Data(data).Build());
  // Clamping is for the data chunk alone: here the good data after the LIST chunk is never
  // reached.
  EXPECT_EQ(SoundManager::CreateWavBuffer("skip.wav"), NO_SOUND_HANDLE);
}

TEST_F(WavTest, EightBitAndMonoKeepTheirFormatInTheBuffer) {
  Sounds();
  // Unsigned 8-bit mono: 0xC0 is half scale, heard on both sides.
  Write("mono8.wav", Wav().Fmt(1, 1, 44100, 8).Data(Bytes(64, 0xC0)).Build());
  // 16-bit mono at 22,050 Hz: each frame is heard for two output frames.
  Write("mono16.wav", Wav().Fmt(1, 1, 22050, 16).Data(Pcm16({1000, 1000, 1000, 1000})).Build());
  // Unsigned 8-bit samples are centred on 128, so 0xC0 is 192 - 128 = 64, and 64 * 256 = 16384 in
  // 16 bits.
  struct Case {
    const char* file;
    int expected;
  } cases[] = {{"mono8.wav", 16384}, {"mono16.wav", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SoundHandle h = SoundManager::CreateWavBuffer(c.file);
    ASSERT_NE(h, NO_SOUND_HANDLE);
    IDirectSoundBuffer8* b = SoundBufferOf(h);
    // The buffer is played directly and not as a named sound, so no master volume scales the
    // result and exact values can be expected. Both files last longer than the four frames mixed:
    // the second one's four frames cover eight at the output.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<int> out = Mix(4);
    for (int s : out) EXPECT_EQ(s, c.expected);
    ReleaseSoundBuffer(h);
  }
}

// No device is started here, since this loader hands back bytes instead of a buffer. The longer
// format and the LIST chunk have to be skipped on the way to the data.
TEST_F(WavTest, LoadWavFileGivesTheSamplesAndTheirShape) {
  Write("tone.wav", Wav().Fmt(1, 1, 11025, 16, 18).Chunk("LIST", {0, 0, 0, 0}).Data(Pcm16({7, 8, 9})).Build());
  std::uint32_t size = 0, rate = 0, channels = 0;
  std::unique_ptr<std::uint8_t[]> bytes = LoadWavFile("tone.wav", size, rate, channels);
  ASSERT_NE(bytes, nullptr);
  // The size counts bytes, not samples: three 16-bit samples make 6.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(rate, 11025u);
  EXPECT_EQ(channels, 1u);
  EXPECT_EQ(Samples16(bytes.get(), size), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(LoadWavFile("missing.wav", size, rate, channels), nullptr);
}

TEST_F(WavTest, NoDeviceNoBuffer) {
  WriteWav("a.wav", kStereo);
  // The manager exists, the device was never started.
  SoundManager::Instance();
  // The file is valid, so the missing device is what makes this fail.
  EXPECT_EQ(SoundManager::CreateWavBuffer("a.wav"), NO_SOUND_HANDLE);
  EXPECT_EQ(SoundManager::CreateWavBuffer(nullptr), NO_SOUND_HANDLE);
}

}  // namespace
