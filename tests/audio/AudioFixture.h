// The audio tests' fixture: each case runs in a fresh folder with the log
// there and the mixer stepped by hand; sound files come from
// tests/audio/SoundFiles.h, and what the buffers hold is read back here.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ISliderValue.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "audio/VorbisFile.h"
#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "platform/DSound.h"
#include "platform/DSoundTestHooks.h"
#include "render/scene/TransformNode.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/TestEnv.h"

namespace audiotest {

inline std::vector<int> Samples16(const std::uint8_t* p, std::size_t bytes) {
  std::vector<int> out(bytes / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | p[2 * i + 1] << 8));
  return out;
}

// Output of the hand-stepped mixer, interleaved left and right.
inline std::vector<int> Mix(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0);
  platformtest::MixFrames(out.data(), frames);
  return std::vector<int>(out.begin(), out.end());
}

inline DWORD StatusOf(SoundHandle h) {
  DWORD status = 0xFFFF;
  IDirectSoundBuffer8* b = SoundBufferOf(h);
  if (!b || FAILED(b->GetStatus(&status))) return 0xFFFF;
  return status;
}

inline LONG VolumeOf(SoundHandle h) {
  LONG v = 1;
  IDirectSoundBuffer8* b = SoundBufferOf(h);
  if (!b || FAILED(b->GetVolume(&v))) return 1;
  return v;
}

inline DWORD PlayPositionOf(SoundHandle h) {
  DWORD play = 0xFFFFFFFF;
  IDirectSoundBuffer8* b = SoundBufferOf(h);
  if (b) b->GetCurrentPosition(&play, nullptr);
  return play;
}

// The whole buffer as it stands.
inline Bytes BufferBytes(SoundHandle h) {
  IDirectSoundBuffer8* b = SoundBufferOf(h);
  if (!b) return {};
  void* p = nullptr;
  DWORD n = 0;
  if (FAILED(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  Bytes out(bytes, bytes + n);
  b->Unlock(p, 0, nullptr, 0);
  return out;
}

// The whole stream decoded through the binding, for comparisons.
inline std::vector<int> DecodeAll(const char* file) {
  std::vector<int> out;
  FileHandle f = FileOpen(file, "rb");
  if (!f) return out;
  OggVorbis_File decoder{};
  if (OggOpen(f, &decoder) != 0) {
    FileClose(f);
    return out;
  }
  std::vector<std::uint8_t> chunk(65536);
  std::int32_t got = 0;
  while (ReadOggPcm(chunk.data(), static_cast<std::int32_t>(chunk.size()), &decoder, &got)) {
    std::vector<int> s = Samples16(chunk.data(), static_cast<std::size_t>(got));
    out.insert(out.end(), s.begin(), s.end());
  }
  OggClear(&decoder);
  return out;
}

// A volume slider as the signals carry it: a node with a value.
class FakeSlider : public TransformNode, public ISliderValue {
 public:
  FakeSlider(const char* name, float value) : TransformNode(name), value_(value) {}
  float GetValue() const override { return value_; }

 private:
  float value_;
};

inline void Emit(unsigned signal, TransformNode* control) {
  GetSignal(signal)->Emit(ToSignalValue(control));
}

// The audio managers go, newest first, as the destroy list would take them;
// the other singletons (the loader registry among them) stay for the next
// case when the suite runs in one process.
inline void DestroyAudio() {
  Singleton<MusicManager>::Destroy();
  Singleton<SoundManager>::Destroy();
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir_ = cwd;
    dir_ = testenv::MakeTempDir("audio");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    logPath_ = dir_ + "/log.txt";
    SetLogPath(logPath_.c_str());
    platformtest::SetManualMixing(true);
    ASSERT_TRUE(IsVorbisFileBound()) << "libvorbisfile.so.3 is needed by these tests";
  }
  void TearDown() override {
    DestroyAudio();
    EXPECT_EQ(OggOpenDecoders(), 0);
    if (!IsVorbisFileBound()) BindVorbisFile(kVorbisFileLibrary);
    platformtest::SetManualMixing(false);
    SetLogPath("");
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
  }

  SoundManager* Sounds() {
    SoundManager* s = SoundManager::Instance();
    EXPECT_TRUE(s->InitDirectSound());
    return s;
  }

  static void Write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(testenv::WriteFile(name, std::string(bytes.begin(), bytes.end())));
  }
  std::string Log() const { return testenv::FileExists(logPath_) ? testenv::ReadFile(logPath_) : ""; }

  // A stereo 16-bit 44.1 kHz WAV of the given samples.
  static void WriteWav(const std::string& name, const std::vector<int>& samples) {
    Write(name, Wav().Fmt(1, 2, 44100, 16).Data(Pcm16(samples)).Build());
  }
  // An Ogg tone of `seconds` at 44.1 kHz.
  static void WriteOgg(const std::string& name, int channels, double seconds, long rate = 44100) {
    const long frames = static_cast<long>(seconds * rate + 0.5);
    const Bytes ogg = EncodeOgg(channels, rate, Tone(channels, rate, frames));
    ASSERT_FALSE(ogg.empty());
    Write(name, ogg);
  }

  SoundDef Def(const char* name, int count = 1) {
    SoundDef d;
    d.name = name;
    d.count = count;
    d.music_volume = 0.0f;
    return d;
  }

  std::string dir_, oldDir_, logPath_;
};

}  // namespace audiotest
