// A particle effect from a particle file drawn on GL and read back: every
// particle's square where the seed put it, in its colour, on black, and the
// emitter's alpha halving it. The frames are kept as frame.png and
// faded.png in the test's scratch folder (KES_KEEP_SCRATCH=1 keeps it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/render/FrameReadBack.h"
#include "tests/render/ParticleFixture.h"
#include "tests/render/TextureFixture.h"

namespace {

constexpr int kW = 200, kH = 120;

// Channel by channel; the alpha of the back buffer counts only when asked.
bool Near(std::uint32_t got, std::uint32_t want, int slack, bool alpha = true) {
  for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
    const int g = static_cast<int>((got >> shift) & 0xFFu);
    const int w = static_cast<int>((want >> shift) & 0xFFu);
    if (std::abs(g - w) > slack) return false;
  }
  return true;
}

class ParticleFrame : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    Open(kW, kH, false);
  }
  void Keep(const char* name, const std::vector<std::uint32_t>& pixels) {
    const texturetest::Bytes png = texturetest::Png(kW, kH, pixels);
    Write(name, std::string(png.begin(), png.end()));
  }
};

TEST_F(ParticleFrame, EachParticleIsASquareOfItsColourWhereTheSeedPutIt) {
  MakeTexture("dot.png", 8, 8);
  // A mask of two lit texels at the ends of a row of eight: the particles
  // fall in two strips, 60 to 80 pixels either side of the emitter.
  texturetest::Pixels mask(8, 0xFF000000u);
  mask[0] = mask[7] = 0xFFFFFFFFu;
  const texturetest::Bytes tga = texturetest::Tga(8, 1, mask);
  const std::string maskPath = Write("mask.tga", std::string(tga.begin(), tga.end()));
  ASSERT_TRUE(LoadParticles(R"(<Particles><Particle name="sparks" limit="12" texture="dot.png">
      <begin color="FF40C020" time="1" size="6"/>
      <lifetime val="10" delta="2"/>
      <velocity/>
      <gravity/>
      <zone texture=")" + maskPath +
                            R"(" sizex="160" sizey="20"/>
    </Particle></Particles>)"));
  ASSERT_EQ(Manager()->FindDefinition("sparks")->pointCount, 2u);
  ParticleEmitter* e = Manager()->Spawn(nullptr, "sparks", 100.0f, 60.0f);
  ASSERT_NE(e, nullptr);
  Manager()->Update(1.0f / 60.0f);
  const ParticleSprite* s = e->GetSprite();
  ASSERT_EQ(s->GetCount(), 12u);

  const std::vector<std::uint32_t> frame = rendertest::DrawAndReadBack(gfx, kW, kH);
  Keep("frame.png", frame);
  int left = 0, right = 0;
  for (std::uint32_t i = 0; i < 12; ++i) {
    const math::vector2 p = s->GetParticles()[i].position;
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    (p.x < 100.0f ? left : right) += 1;
    EXPECT_TRUE((p.x >= 20.0f && p.x <= 40.0f) || (p.x >= 160.0f && p.x <= 180.0f));
    EXPECT_TRUE(p.y >= 50.0f && p.y <= 70.0f);
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    EXPECT_TRUE(Near(frame[static_cast<std::size_t>(y * kW + x)], 0xFF40C020u, 2))
        << std::hex << frame[static_cast<std::size_t>(y * kW + x)];
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // Nothing further than the squares reach.
  int lit = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool inside = false;
      for (std::uint32_t i = 0; i < 12 && !inside; ++i) {
        const math::vector2 p = s->GetParticles()[i].position;
        inside = std::fabs(x + 0.5f - (p.x + 0.5f)) <= 3.5f &&
                 std::fabs(y + 0.5f - (p.y + 0.5f)) <= 3.5f;
      }
      const std::uint32_t got = frame[static_cast<std::size_t>(y * kW + x)];
      if (!inside) {
        ASSERT_EQ(got, 0xFF000000u) << x << "," << y;
      } else if (got != 0xFF000000u) {
        ++lit;
      }
    }
  }
  EXPECT_GE(lit, 12 * 25);  // squares of six pixels, some overlapping

  // The emitter's alpha halves every particle over the black.
  e->SetColor(0x80FFFFFFu, 2);
  const std::vector<std::uint32_t> faded = rendertest::DrawAndReadBack(gfx, kW, kH);
  Keep("faded.png", faded);
  // A particle that no other overlaps shows the halving alone.
  std::uint32_t alone = 12;
  for (std::uint32_t i = 0; i < 12 && alone == 12; ++i) {
    bool apart = true;
    for (std::uint32_t j = 0; j < 12; ++j) {
      const math::vector2 d = s->GetParticles()[i].position - s->GetParticles()[j].position;
      if (i != j && std::fabs(d.x) < 7.0f && std::fabs(d.y) < 7.0f) apart = false;
    }
    if (apart) alone = i;
  }
  ASSERT_LT(alone, 12u);
  const math::vector2 p = s->GetParticles()[alone].position;
  const std::size_t at =
      static_cast<std::size_t>(static_cast<int>(p.y) * kW + static_cast<int>(p.x));
  EXPECT_TRUE(Near(faded[at], 0xFF206010u, 2, false)) << std::hex << faded[at];
}

}  // namespace
