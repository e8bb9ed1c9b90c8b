// The tunes are 44,100 Hz stereo loops of at least 20 seconds whose end runs
// into their start without a jump; the effects are 16-bit WAV at 44,100 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/VorbisFile.h"
#include "framework/File.h"
#include "tests/data/DataSetFixture.h"

namespace {

using namespace datatest;

using Sounds = InDataTree;

TEST_F(Sounds, TheTunesAreLongStereoLoopsWithoutASeam) {
  ASSERT_TRUE(IsVorbisFileBound());
  for (const char* tune : {"Data/Music/menu.ogg", "Data/Music/play.ogg"}) {
    SCOPED_TRACE(tune);
    FileHandle f = FileOpen(tune, "rb");
    ASSERT_NE(f, nullptr);
    OggVorbis_File decoder{};
    ASSERT_EQ(OggOpen(f, &decoder), 0);
    const vorbis_info* info = OggInfo(&decoder);
    EXPECT_EQ(info->rate, 44100);
    EXPECT_EQ(info->channels, 2);
    const long long frames = OggPcmTotal(&decoder);
    EXPECT_GE(frames, 20LL * 44100);
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> chunk(1 << 16);
    std::int32_t got = 0;
    while (ReadOggPcm(chunk.data(), static_cast<std::int32_t>(chunk.size()), &decoder, &got)) {
      const auto* s = reinterpret_cast<const std::int16_t*>(chunk.data());
      pcm.insert(pcm.end(), s, s + got / 2);
    }
    OggClear(&decoder);
    ASSERT_EQ(static_cast<long long>(pcm.size()), frames * 2);
    // The step from the last frame to the first is no larger than the
    // steps inside the tune are.
    double steps = 0;
    for (std::size_t i = 2; i < pcm.size(); ++i) steps += std::abs(pcm[i] - pcm[i - 2]);
    const double typical = steps / static_cast<double>(pcm.size() - 2);
    for (int c = 0; c < 2; ++c) {
      const int jump = std::abs(pcm[static_cast<std::size_t>(c)] - pcm[pcm.size() - 2 + static_cast<std::size_t>(c)]);
      EXPECT_LT(jump, 4 * typical) << "channel " << c;
    }
    // Loud enough to be a tune, not so loud that it clips.
    int peak = 0;
    for (std::int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32700);
  }
}

TEST_F(Sounds, TheEffectsAre16BitWavAt44100Hz) {
  for (const char* effect : {"click", "rotate", "win", "default"}) {
    SCOPED_TRACE(effect);
    const std::string bytes = testenv::ReadFile(std::string("Data/Sounds/") + effect + ".wav");
    ASSERT_GT(bytes.size(), 44u);
    auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(20) & 0xFFFF, 1u);         // PCM
    EXPECT_EQ(u32(24), 44100u);              // rate
    EXPECT_EQ(u32(32) >> 16, 16u);           // bits a sample
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40) + 44, bytes.size());
  }
}

}  // namespace
