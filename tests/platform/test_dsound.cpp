// The sound layer driven by hand: which buffers are made, what they report,
// and the exact samples the mixer makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/platform/DSoundFixture.h"

namespace {

using dstest::Bytes16;
using dstest::DSoundTest;
using dstest::Mix;
using dstest::kFx;
using dstest::Pcm;

// Flags for a streaming buffer: its volume and pan can be set, and it goes on sounding while
// another window has the focus.
constexpr DWORD kStream = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// Stereo 16-bit frames whose left sample is the frame number and whose
// right sample is its negative.
std::vector<std::uint8_t> Ramp(int frames) {
  // Frame i takes the four bytes from 4 * i, so a byte position divided by four is the left sample
  // to expect there, and the opposite sign shows up swapped sides. Frame 0 is 0, 0 and can't be
  // told from silence. The count has to stay within what 16 bits hold, or the samples no longer
  // equal their frame numbers.
  std::vector<int> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(i);
    s.push_back(-i);
  }
  return Bytes16(s);
}

// Each row goes through Create on its own. The rows refused for their format have sizes that are
// fine in themselves, and the rows refused for their size have good formats, so each error code
// has one cause.
TEST_F(DSoundTest, FormatsAndSizesAcceptedOrRefused) {
  struct Case {
    const char* what;
    WORD tag, channels, bits, align;
    DWORD rate, bytes;
    HRESULT expected;
  };
  // The limits are tried from both sides: rates 100 and 200000 pass while 99 and 200001 fail, and
  // 4 bytes pass while 3 fail. Block align must equal channels * bits / 8, so stereo 16-bit takes
  // 4 and neither 0 nor 2. The size need not be a multiple of it: 7 bytes of 4-byte frames are
  // accepted.
  const Case cases[] = {
      {"mono 8-bit", 1, 1, 8, 1, 11025, 100, DS_OK},
      {"stereo 8-bit", 1, 2, 8, 2, 22050, 100, DS_OK},
      {"mono 16-bit", 1, 1, 16, 2, 22050, 100, DS_OK},
      {"stereo 16-bit", 1, 2, 16, 4, 44100, 705600, DS_OK},
      {"lowest rate", 1, 2, 16, 4, 100, 4, DS_OK},
      {"highest rate", 1, 2, 16, 4, 200000, 4, DS_OK},
      {"size no whole frames", 1, 2, 16, 4, 44100, 7, DS_OK},
      {"ADPCM", 2, 1, 4, 256, 22050, 100, DSERR_BADFORMAT},
      {"IEEE float", 3, 2, 32, 8, 44100, 100, DSERR_BADFORMAT},
      {"extensible tag", 0xFFFE, 2, 16, 4, 44100, 100, DSERR_BADFORMAT},
      {"tag 0", 0, 2, 16, 4, 44100, 100, DSERR_BADFORMAT},
      {"no channels", 1, 0, 16, 0, 44100, 100, DSERR_BADFORMAT},
      {"three channels", 1, 3, 16, 6, 44100, 100, DSERR_BADFORMAT},
      {"24-bit", 1, 2, 24, 6, 44100, 120, DSERR_BADFORMAT},
      {"32-bit PCM", 1, 2, 32, 8, 44100, 120, DSERR_BADFORMAT},
      {"block align 0", 1, 2, 16, 0, 44100, 100, DSERR_BADFORMAT},
      {"block align too small", 1, 2, 16, 2, 44100, 100, DSERR_BADFORMAT},
      {"block align too big", 1, 1, 8, 2, 44100, 100, DSERR_BADFORMAT},
      {"rate 0", 1, 2, 16, 4, 0, 100, DSERR_BADFORMAT},
      {"rate below range", 1, 2, 16, 4, 99, 100, DSERR_BADFORMAT},
      {"rate above range", 1, 2, 16, 4, 200001, 100, DSERR_BADFORMAT},
      {"empty", 1, 2, 16, 4, 44100, 0, DSERR_INVALIDPARAM},
      {"3 bytes", 1, 1, 8, 1, 44100, 3, DSERR_INVALIDPARAM},
      {"absurd size", 1, 2, 16, 4, 44100, 0x10000000, DSERR_INVALIDPARAM},
      {"largest DWORD", 1, 2, 16, 4, 44100, 0xFFFFFFFF, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WAVEFORMATEX f{};
    f.wFormatTag = c.tag;
    f.nChannels = c.channels;
    f.wBitsPerSample = c.bits;
    f.nBlockAlign = c.align;
    f.nSamplesPerSec = c.rate;
    f.nAvgBytesPerSec = c.rate * c.align;
    IDirectSoundBuffer8* b = nullptr;
    EXPECT_EQ(Create(f, c.bytes, kFx, &b), c.expected);
    // A refused call must leave no buffer behind, and an accepted one must hand one out.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK);
  }
}

TEST_F(DSoundTest, BadDescriptionsAreRefused) {
  WAVEFORMATEX f = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = kFx;
  desc.dwBufferBytes = 400;
  desc.lpwfxFormat = &f;
  // Starts as a non-null address that is never used as a buffer, so the null check after the first
  // refusal proves that the call cleared it.
  IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(&desc);

  EXPECT_EQ(ds->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
  // The third argument is the outer object for COM aggregation, which isn't supported; any
  // non-null interface pointer will do to ask for it.
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, ds), DSERR_NOAGGREGATION);
  // Each bad description is a copy with one field changed, so desc itself stays valid for the call
  // at the end that must succeed.
  DSBUFFERDESC wrongSize = desc;
  wrongSize.dwSize = 20;
  EXPECT_EQ(ds->CreateSoundBuffer(&wrongSize, &b, nullptr), DSERR_INVALIDPARAM);
  DSBUFFERDESC noFormat = desc;
  noFormat.lpwfxFormat = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&noFormat, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);

  // The format's average rate and extra size are not looked at.
  f.nAvgBytesPerSec = 1;
  f.cbSize = 18;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  // This buffer came straight from the device object, so the test gives back its one reference
  // itself.
  b->Release();
}

TEST_F(DSoundTest, DeviceCallsAndInterfaces) {
  IDirectSound8* other = nullptr;
  // An interface id names no sound device, so asking for it must fail and leave the output pointer
  // null.
  const GUID someDevice = IID_IDirectSound8;
  EXPECT_EQ(DirectSoundCreate8(&someDevice, &other, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  // The four levels are the values 1 to 4; the 0 and 5 tried below lie just outside them.
  for (DWORD level : {DSSCL_NORMAL, DSSCL_PRIORITY, DSSCL_EXCLUSIVE, DSSCL_WRITEPRIMARY})
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, level), DS_OK) << level;
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 5), DSERR_INVALIDPARAM);

  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(10));
  void* same = nullptr;
  // A successful QueryInterface adds a reference, here to the same object. The Release that
  // follows must therefore return 1, the reference Make handed out, and not 0.
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundBuffer, &same), S_OK);
  EXPECT_EQ(same, b);
  EXPECT_EQ(static_cast<IDirectSoundBuffer*>(same)->Release(), 1u);
  // Set to a live pointer first, so that null afterwards shows the failed query wrote to it.
  void* none = b;
  EXPECT_EQ(b->QueryInterface(IID_IDirectSound8, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  EXPECT_EQ(b->Restore(), DS_OK);
  EXPECT_EQ(b->GetStatus(nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, StatusBitsThroughPlayStopAndLooping) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  Mix(10);
  // Play on a playing buffer changes only the looping.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 5 is DSBSTATUS_PLAYING (1) with DSBSTATUS_LOOPING (4).
  EXPECT_EQ(Status(b), 5u);
  // Ten frames of four bytes were mixed; a Play that restarted the buffer would show 0 here.
  EXPECT_EQ(Position(b).write, 40u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), 1u);
  EXPECT_EQ(Position(b).write, 40u);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b), 5u);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  // Never lost, whatever happens.
  Mix(1000);
  EXPECT_EQ(Status(b) & DSBSTATUS_BUFFERLOST, 0u);
}

TEST_F(DSoundTest, OneShotStopsAtItsEnd) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int> first = Mix(60);
  EXPECT_EQ(Status(b), 1u);
  // 60 frames of 4 bytes. The second mix finds 40 frames left and has to fill its other 20 with
  // silence.
  EXPECT_EQ(Position(b).write, 240u);
  std::vector<int> second = Mix(60);
  EXPECT_EQ(Status(b), 0u);
  // Reaching the end takes both positions back to 0 rather than leaving them at 400, the buffer's
  // size, which is no valid position.
  EXPECT_EQ(Position(b).play, 0u);
  EXPECT_EQ(Position(b).write, 0u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(first[2 * i], i);
    EXPECT_EQ(first[2 * i + 1], -i);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(second[2 * i], 60 + i) << i;
  for (int i = 40; i < 60; ++i) {
    EXPECT_EQ(second[2 * i], 0) << i;
    EXPECT_EQ(second[2 * i + 1], 0) << i;
  }
  // Ended, it is back at its start: played again, it sounds from there.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Frame 0 sounds the same as silence, so it is the 1 in the next mix that proves the buffer is
  // playing again.
  EXPECT_EQ(Mix(1)[0], 0);
  EXPECT_EQ(Mix(1)[0], 1);
}

TEST_F(DSoundTest, LoopingWrapsToTheStart) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 250 frames are two whole passes and half of a third, which leaves the write position at frame
  // 50, byte 200.
  std::vector<int> out = Mix(250);
  for (int i = 0; i < 250; ++i) {
    ASSERT_EQ(out[2 * i], i % 100) << i;
    ASSERT_EQ(out[2 * i + 1], -(i % 100)) << i;
  }
  EXPECT_EQ(Status(b), 5u);
  EXPECT_EQ(Position(b).write, 200u);
  // Looping taken away, it plays to the end and stops there.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  out = Mix(60);
  // 50 frames were left, 50 to 99, so output frame 49 is the last one heard and output frame 50 is
  // silent.
  EXPECT_EQ(out[2 * 49], 99);
  EXPECT_EQ(out[2 * 50], 0);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(DSoundTest, StopKeepsThePositionAndPlayGoesOn) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  Mix(30);
  ASSERT_EQ(b->Stop(), DS_OK);
  // While a buffer plays, its play position trails the write position by the last mix. Once
  // stopped, both stand at the place where it will go on: 30 frames * 4 = 120.
  EXPECT_EQ(Position(b).play, 120u);
  EXPECT_EQ(Position(b).write, 120u);
  // A stopped buffer adds nothing to the mix, and mixing doesn't move it.
  for (int v : Mix(10)) EXPECT_EQ(v, 0);
  EXPECT_EQ(Position(b).write, 120u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int> out = Mix(3);
  EXPECT_EQ(out, (std::vector<int>{30, -30, 31, -31, 32, -32}));
}

TEST_F(DSoundTest, SetCurrentPosition) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  Mix(50);
  // Moving a playing buffer takes effect at once: both positions jump, and the next mix starts at
  // the new frame without another Play.
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  EXPECT_EQ(Position(b).play, 0u);
  EXPECT_EQ(Position(b).write, 0u);
  EXPECT_EQ(Mix(1)[0], 0);
  // A position inside a frame starts at that frame.
  ASSERT_EQ(b->SetCurrentPosition(82), DS_OK);
  EXPECT_EQ(Position(b).write, 80u);
  EXPECT_EQ(Mix(1)[0], 20);
  // 400 is the buffer's size and so one past the last valid byte; 399 is valid and rounds down to
  // frame 99, byte 396.
  EXPECT_EQ(b->SetCurrentPosition(400), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetCurrentPosition(399), DS_OK);
  EXPECT_EQ(Position(b).write, 396u);
}

TEST_F(DSoundTest, VolumeIsKeptInHundredthsOfADecibel) {
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 44100), Bytes16({0, 0}));
  // Starts at 1, which is no valid volume, so the 0 read next must have come from the buffer.
  LONG v = 1;
  ASSERT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, 0);
  for (LONG set : {-10000, -9999, -2000, -1, 0}) {
    ASSERT_EQ(b->SetVolume(set), DS_OK) << set;
    ASSERT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, set);
  }
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  // The refused values must not have replaced the last good one, 0.
  ASSERT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(b->GetVolume(nullptr), DSERR_INVALIDPARAM);

  // Made without DSBCAPS_CTRLVOLUME, so its volume can neither be set nor read, even with a value
  // in range.
  IDirectSoundBuffer8* fixed = Make(Pcm(1, 16, 44100), Bytes16({0, 0}), DSBCAPS_CTRLPAN);
  EXPECT_EQ(fixed->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(fixed->GetVolume(&v), DSERR_CONTROLUNAVAIL);
}

TEST_F(DSoundTest, VolumeScalesSamplesByTenToTheAOver2000) {
  // A constant full-ish sample heard at each volume: 20 dB down is a tenth.
  struct Case {
    LONG volume;
    int expected;  // 20000 x 10^(volume / 2000), rounded
  };
  // At -600 the factor is 10^-0.3, about 0.5012, which gives 10023.7 and rounds to 10024. At -9999
  // the result is about 0.2, so it is already silent before the minimum is reached.
  const Case cases[] = {
      {0, 20000},     {-600, 10024}, {-2000, 2000}, {-4000, 200},
      {-6000, 20},    {-8000, 2},    {-9999, 0},    {-10000, 0},
  };
  // Every sample is the same, so neither the position nor the wrap of the loop affects what is
  // heard, and a new volume must show from the first frame of the next mix.
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 44100), Bytes16(std::vector<int>(64, 20000)));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    const std::vector<int> out = Mix(8);
    for (int s : out) ASSERT_EQ(s, c.expected) << "volume " << c.volume;
    // Checks the table itself against the formula; half a unit is the most that rounding can add.
    EXPECT_NEAR(c.expected, 20000 * std::pow(10.0, c.volume / 2000.0), 0.5);
  }
}

TEST_F(DSoundTest, MixerOutputOfKnownBuffers) {
  // Stereo 16-bit at -20 dB (a tenth): every sample divided by ten and
  // rounded to the nearest.
  IDirectSoundBuffer8* loud = Make(Pcm(2, 16, 44100),
                                   Bytes16({1000, -1000, 32767, -32768, 12346, -6789, 4, -4}));
  ASSERT_EQ(loud->SetVolume(-2000), DS_OK);
  ASSERT_EQ(loud->Play(0, 0, 0), DS_OK);
  // 3276.7 and -3276.8 both round away from zero to 3277 and -3277, and 0.4 rounds to 0. The fifth
  // frame lies past the buffer's end, so this buffer is finished and can't be heard in the mixes
  // below.
  EXPECT_EQ(Mix(5), (std::vector<int>{100, -100, 3277, -3277, 1235, -679, 0, 0, 0, 0}));

  // Unsigned 8-bit mono at full volume: centred on 128, one step is 256,
  // and both sides hear it.
  IDirectSoundBuffer8* byte = Make(Pcm(1, 8, 44100), {0, 64, 128, 192, 255});
  ASSERT_EQ(byte->Play(0, 0, 0), DS_OK);
  // Each value is (byte - 128) * 256: 0 gives -32768, 64 gives -16384 and 255 gives 127 * 256 =
  // 32512, so the top of the 16-bit range is not reached.
  EXPECT_EQ(Mix(5), (std::vector<int>{-32768, -32768, -16384, -16384, 0, 0, 16384, 16384, 32512,
                                      32512}));

  // Unsigned 8-bit stereo keeps its sides apart.
  IDirectSoundBuffer8* pair = Make(Pcm(2, 8, 44100), {138, 118, 129, 127});
  ASSERT_EQ(pair->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Mix(2), (std::vector<int>{2560, -2560, 256, -256}));
}

TEST_F(DSoundTest, PlayingBuffersAddUpAndClip) {
  IDirectSoundBuffer8* a = Make(Pcm(2, 16, 44100), Bytes16({20000, -20000, 100, 7}));
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 44100), Bytes16({20000, -300}));
  IDirectSoundBuffer8* quiet = Make(Pcm(1, 16, 44100), Bytes16({30000, 30000}));
  ASSERT_EQ(quiet->SetVolume(DSBVOLUME_MIN), DS_OK);
  for (IDirectSoundBuffer8* x : {a, b, quiet}) ASSERT_EQ(x->Play(0, 0, 0), DS_OK);
  // Frame 0 is 20000 + 20000 on the left, clipped to 32767, and -20000 + 20000 = 0 on the right.
  // Frame 1 is 100 - 300 and 7 - 300. At the minimum volume 30000 shrinks to 0.3, too little to
  // change any of these sums.
  EXPECT_EQ(Mix(2), (std::vector<int>{32767, 0, -200, -293}));

  IDirectSoundBuffer8* c = Make(Pcm(1, 16, 44100), Bytes16({-20000, -20000}));
  IDirectSoundBuffer8* d = Make(Pcm(1, 16, 44100), Bytes16({-20000, -20000}));
  for (IDirectSoundBuffer8* x : {c, d}) ASSERT_EQ(x->Play(0, 0, 0), DS_OK);
  // The sum of -40000 is held at the lowest 16-bit value instead of wrapping round to a positive
  // one.
  EXPECT_EQ(Mix(1), (std::vector<int>{-32768, -32768}));
}

TEST_F(DSoundTest, NewBuffersHoldSilence) {
  IDirectSoundBuffer8* u8 = nullptr;
  IDirectSoundBuffer8* s16 = nullptr;
  // In unsigned 8-bit data silence is 128. A buffer filled with zero bytes would sound as -32768,
  // so the two formats need different fill values.
  ASSERT_EQ(Create(Pcm(1, 8, 44100), 64, kFx, &u8), DS_OK);
  ASSERT_EQ(Create(Pcm(2, 16, 44100), 64, kFx, &s16), DS_OK);
  ASSERT_EQ(u8->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(s16->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 100 frames go past the end of both buffers, 64 and 16 frames long, so every byte of each is
  // heard.
  for (int v : Mix(100)) ASSERT_EQ(v, 0);
}

TEST_F(DSoundTest, LowerRatesAreResampledLinearly) {
  // 22,050 Hz: every second output frame lies halfway between two source
  // frames; looping, the last one leads back to the first.
  const std::vector<int> src = {0, 1000, -3000, 8000};
  IDirectSoundBuffer8* half = Make(Pcm(1, 16, 22050), Bytes16(src));
  ASSERT_EQ(half->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Output frame i reads the source at i / 2. Frame 3 is (1000 - 3000) / 2 = -1000, and frame 7
  // lies between the last frame and the first: (8000 + 0) / 2 = 4000.
  std::vector<int> out = Mix(10);
  const std::vector<int> expected = {0, 500, 1000, -1000, -3000, 2500, 8000, 4000, 0, 500};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
  }
  // Ten output frames took five source frames.
  EXPECT_EQ(Position(half).write, 2u);
  // Stopped so that the next buffer is heard alone.
  ASSERT_EQ(half->Stop(), DS_OK);

  // Played once, the last frame is held to the end instead of leading back.
  IDirectSoundBuffer8* once = Make(Pcm(2, 16, 22050), Bytes16({100, -100, 300, -500}));
  ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
  // Two source frames last four output frames. The fourth would lie halfway to a frame that isn't
  // there, so it repeats 300, -500; the fifth is silence.
  EXPECT_EQ(Mix(5), (std::vector<int>{100, -100, 200, -300, 300, -500, 300, -500, 0, 0}));
  EXPECT_EQ(Status(once), 0u);

  // 11,025 Hz: quarter steps.
  IDirectSoundBuffer8* quarter = Make(Pcm(1, 16, 11025), Bytes16({0, 4000, 0, 0}));
  ASSERT_EQ(quarter->Play(0, 0, 0), DS_OK);
  // Eight output frames cover two source frames: up from 0 to 4000 in steps of 1000, then down
  // again towards the 0 after it.
  out = Mix(8);
  const std::vector<int> quarters = {0, 1000, 2000, 3000, 4000, 3000, 2000, 1000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], quarters[i]) << i;
}

TEST_F(DSoundTest, HigherRatesSkipFrames) {
  // 88,200 Hz: every second frame is heard.
  std::vector<int> src;
  for (int i = 0; i < 40; ++i) src.push_back(i * 10);
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 88200), Bytes16(src));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int> out = Mix(20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[2 * i], i * 20) << i;
  // 20 output frames took all 40 source frames, so the buffer has ended.
  EXPECT_EQ(Status(b), 0u);

  // 48,000 Hz, an uneven ratio: a rising ramp stays rising and in step.
  std::vector<int> ramp;
  for (int i = 0; i < 4800; ++i) ramp.push_back(i);
  IDirectSoundBuffer8* r = Make(Pcm(1, 16, 48000), Bytes16(ramp));
  ASSERT_EQ(r->Play(0, 0, 0), DS_OK);
  // 4410 output frames at 48000 / 44100 cover 4800 source frames, the whole ramp.
  out = Mix(4410);
  for (int i = 0; i < 4410; ++i) {
    const double at = i * 48000.0 / 44100.0;
    ASSERT_NEAR(out[2 * i], at, 1.0) << i;
  }
  // Divided by two to count mono 16-bit frames. The buffer has to be found just short of its end:
  // one that had ended would be back at 0 and miss this range.
  EXPECT_NEAR(static_cast<double>(Position(r).write) / 2, 4800, 1);
}

TEST_F(DSoundTest, LockHandsOutTwoPartsAcrossTheEnd) {
  // A ring of 250 frames (1,000 bytes).
  IDirectSoundBuffer8* ring = Make(Pcm(2, 16, 44100), std::vector<std::uint8_t>(1000, 0x11));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // 900 + 200 runs 100 bytes past the end of the ring, so the second part is the first 100 bytes
  // of the buffer.
  ASSERT_EQ(ring->Lock(900, 200, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  ASSERT_NE(p2, nullptr);
  // The locked memory holds what the buffer held.
  for (DWORD i = 0; i < n1; ++i) ASSERT_EQ(static_cast<std::uint8_t*>(p1)[i], 0x11);
  // A second lock before the first is given back is refused.
  void* q = nullptr;
  DWORD m = 0;
  EXPECT_EQ(ring->Lock(0, 4, &q, &m, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  std::memset(p1, 0xA1, n1);
  std::memset(p2, 0xB2, n2);
  // Neither an unknown pointer nor a length larger than the part locked ends the lock, which is
  // why the correct Unlock after these two still succeeds.
  EXPECT_EQ(ring->Unlock(q, 0, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ring->Unlock(p1, n1 + 1, p2, n2), DSERR_INVALIDPARAM);
  ASSERT_EQ(ring->Unlock(p1, n1, p2, n2), DS_OK);
  // The lock is already given back, so the same pointers are no longer accepted.
  EXPECT_EQ(ring->Unlock(p1, n1, p2, n2), DSERR_INVALIDPARAM);
  std::vector<std::uint8_t> bytes = Read(ring);
  ASSERT_EQ(bytes.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    const std::uint8_t want = i < 100 ? 0xB2 : i >= 900 ? 0xA1 : 0x11;
    ASSERT_EQ(bytes[i], want) << i;
  }

  // Without a second pointer only the part up to the end is given.
  ASSERT_EQ(ring->Lock(900, 200, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  // A length of 0 gives the lock back without writing anything.
  ASSERT_EQ(ring->Unlock(p1, 0, nullptr, 0), DS_OK);

  // Only the bytes said to be written reach the buffer.
  ASSERT_EQ(ring->Lock(0, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 8u);
  // The range ends inside the buffer, so there is no second part: its length is 0 and its pointer
  // is set to null, replacing the one left from the first lock.
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  std::memset(p1, 0xCC, 8);
  ASSERT_EQ(ring->Unlock(p1, 4, nullptr, 0), DS_OK);
  bytes = Read(ring);
  EXPECT_EQ(bytes[3], 0xCC);
  // Eight bytes were set but only four were declared, so byte 4 keeps the 0xB2 from the first
  // lock.
  EXPECT_EQ(bytes[4], 0xB2);

  // Refused are an offset equal to the size, a length above the size, a length of 0, and a missing
  // first pointer.
  EXPECT_EQ(ring->Lock(1000, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ring->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ring->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ring->Lock(0, 4, nullptr, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, LockedBytesAreHeardOnlyAfterUnlock) {
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 44100), Bytes16(std::vector<int>(16, 7)));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  void* p1 = nullptr;
  DWORD n1 = 0;
  // With DSBLOCK_ENTIREBUFFER the length of 0 doesn't count: all 16 frames of two bytes are
  // locked.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(n1, 32u);
  const std::vector<std::uint8_t> fresh = Bytes16(std::vector<int>(16, -9));
  std::memcpy(p1, fresh.data(), n1);
  // The new bytes are written but not yet given back, so a whole pass of the loop must still play
  // the old ones.
  for (int v : Mix(16)) ASSERT_EQ(v, 7);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  for (int v : Mix(16)) ASSERT_EQ(v, -9);
}

TEST_F(DSoundTest, LockFromTheWriteCursor) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(100));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Mix(90);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // The write position is 90 * 4 = 360, so 80 bytes from there are 40 up to the end and 40 from
  // the start.
  ASSERT_EQ(b->Lock(0, 80, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
  EXPECT_EQ(n1, 40u);
  EXPECT_EQ(n2, 40u);
  std::memset(p1, 0, n1);
  std::memset(p2, 0, n2);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // Frames 90..99 and 0..9 are silent now, frame 10 is where it was.
  std::vector<int> out = Mix(21);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[2 * i], 0) << i;
  // Index 40 is the left sample of output frame 20, the first one after the silenced stretch.
  EXPECT_EQ(out[40], 10);
}

TEST_F(DSoundTest, WritePositionRunsAheadByWhatTheMixerTook) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(4000));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Position(b).play, 0u);
  EXPECT_EQ(Position(b).write, 0u);
  // The play position is where the write position stood before the latest mix. After the first mix
  // it is therefore still 0, and after each further one it takes on the previous write position.
  Mix(1024);
  EXPECT_EQ(Position(b).play, 0u);
  EXPECT_EQ(Position(b).write, 4096u);
  Mix(1024);
  EXPECT_EQ(Position(b).play, 4096u);
  EXPECT_EQ(Position(b).write, 8192u);
  Mix(2000);
  // 4,048 frames in: the write position has wrapped, the play one not yet.
  EXPECT_EQ(Position(b).play, 8192u);
  // 4,048 frames less the ring's 4,000 leave 48.
  EXPECT_EQ(Position(b).write, 48u * 4);
}

TEST_F(DSoundTest, RingRefillNeverTouchesTheBlockBeingPlayed) {
  // The streaming ring: four one-second blocks; after each device-sized
  // mix the block after the one at the write position is refilled with its
  // own number, and every frame heard must belong to the block it came from.
  constexpr DWORD kBlock = 176400;
  constexpr DWORD kRing = 4 * kBlock;
  IDirectSoundBuffer8* ring = nullptr;
  ASSERT_EQ(Create(Pcm(2, 16, 44100), kRing, kStream, &ring), DS_OK);
  auto fill = [&](DWORD block, int tag) {
    void* p1 = nullptr;
    DWORD n1 = 0;
    // A block starts and ends inside the ring, so the lock never splits and needs no second
    // pointer.
    ASSERT_EQ(ring->Lock(block * kBlock, kBlock, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    ASSERT_EQ(n1, kBlock);
    auto* s = static_cast<std::int16_t*>(p1);
    // The low four bits give the block and the rest the refill number, so a sample tells both
    // where it lies and which refill wrote it.
    for (DWORD i = 0; i < kBlock / 2; ++i) s[i] = static_cast<std::int16_t>(tag * 16 + block);
    ASSERT_EQ(ring->Unlock(p1, n1, nullptr, 0), DS_OK);
  };
  fill(0, 0);
  ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Block 0 is filled before Play, so it counts as the last one done and the first step refills
  // block 1.
  DWORD last = 0;
  int refills = 0;
  int tag[4] = {0, 0, 0, 0};
  // 387 steps of 1024 frames, just under nine seconds. A block falls due at the start and then
  // about once a second, which makes nine refills.
  for (int step = 0; step < 44100 * 9 / 1024; ++step) {
    DWORD play = 0, write = 0;
    ASSERT_EQ(ring->GetCurrentPosition(&play, &write), DS_OK);
    DWORD block = write / kBlock + 1;
    if (block > 3) block = 0;
    // The block about to be overwritten must not be the one at the play position, which may still
    // lie one block behind the write position.
    ASSERT_NE(block, play / kBlock) << "step " << step;
    if (block != last) {
      tag[block] = ++refills;
      fill(block, tag[block]);
      last = block;
    }
    const DWORD before = write;
    std::vector<int> out = Mix(1024);
    for (int f = 0; f < 1024; ++f) {
      // Counted in frames, not bytes, and wrapped, because a mix may run past the end of the ring.
      // The next line turns the frame back into bytes to find its block.
      const DWORD at = (before / 4 + f) % (kRing / 4);
      const DWORD b = at * 4 / kBlock;
      ASSERT_EQ(out[2 * f], tag[b] * 16 + static_cast<int>(b)) << "step " << step << " frame " << f;
    }
  }
  EXPECT_GE(refills, 8);
}

TEST_F(DSoundTest, HandlesNameBuffersUntilTheyGo) {
  IDirectSoundBuffer8* a = Make(Pcm(2, 16, 44100), Ramp(4));
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(4));
  const SoundHandle ha = SoundHandleOf(a);
  const SoundHandle hb = SoundHandleOf(b);
  EXPECT_NE(ha, NO_SOUND_HANDLE);
  EXPECT_NE(ha, 0);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(SoundBufferOf(ha), a);
  EXPECT_EQ(SoundBufferOf(hb), b);
  EXPECT_EQ(SoundHandleOf(nullptr), NO_SOUND_HANDLE);
  EXPECT_EQ(SoundBufferOf(NO_SOUND_HANDLE), nullptr);
  EXPECT_EQ(SoundBufferOf(0), nullptr);

  // a was made first, so it is the first entry of the fixture's list. It is taken off because the
  // test releases it by hand.
  made.erase(made.begin());
  EXPECT_EQ(a->Release(), 0u);
  // A handle whose buffer is gone gives null, while the other buffer's handle still works.
  EXPECT_EQ(SoundBufferOf(ha), nullptr);
  EXPECT_EQ(SoundBufferOf(hb), b);
  // The value of a released buffer is not handed to the next one.
  IDirectSoundBuffer8* c = Make(Pcm(2, 16, 44100), Ramp(4));
  EXPECT_NE(SoundHandleOf(c), ha);
  EXPECT_NE(SoundHandleOf(c), hb);
  EXPECT_EQ(SoundBufferOf(SoundHandleOf(c)), c);
}

TEST_F(DSoundTest, BuffersOutliveTheirDevice) {
  IDirectSoundBuffer8* b = Make(Pcm(2, 16, 44100), Ramp(10));
  ds->Release();
  // The test has given up the fixture's reference, so the pointer is cleared and not used again.
  ds = nullptr;
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Playing and mixing go on without the device object: frames 0 and 1 of the ramp.
  EXPECT_EQ(Mix(2), (std::vector<int>{0, 0, 1, -1}));
}

TEST_F(DSoundTest, ReleasedBuffersAreNoLongerMixed) {
  IDirectSoundBuffer8* b = Make(Pcm(1, 16, 44100), Bytes16(std::vector<int>(8, 500)));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Mix(1)[0], 500);
  // The buffer is released by hand on the next line, so the fixture's list must not keep it.
  made.clear();
  EXPECT_EQ(b->Release(), 0u);
  // It was looping when released, so only its removal from the mix can explain the silence.
  for (int v : Mix(8)) EXPECT_EQ(v, 0);
}

}  // namespace
