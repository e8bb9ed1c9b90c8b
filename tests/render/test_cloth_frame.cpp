// A cloth drawn on GL and read back after a second of hanging: its top row
// where the model put it, nothing above it, and the rest hanging below, as
// far down as its lowest vertex. The frame is kept as cloth_frame.png in the
// test's scratch folder (KES_KEEP_SCRATCH=1 keeps it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/morph/ClothMC.h"
#include "tests/render/FrameReadBack.h"
#include "tests/render/ParticleFixture.h"
#include "tests/render/TextureFixture.h"

namespace {

constexpr int kW = 160, kH = 160;

class ClothFrame : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    Open(kW, kH, false);
  }
};

TEST_F(ClothFrame, TheClothHangsBelowItsFixedRow) {
  // Opaque texels in stripes, so the picture shows how it bends.
  MakeTexture("cloth.png", 64, 64,
              [](int x, int) { return (x / 8) % 2 ? 0xFFE0C040u : 0xFF4080E0u; });
  SpriteMorph* morph = MakeMorph("cloth", 4, 4, 64, 64, -32, 0, 80.0f, 20.0f);
  auto* cloth = dynamic_cast<ClothMC*>(morph->GetControl());
  ASSERT_NE(cloth, nullptr);
  for (int frame = 0; frame < 60; ++frame) {
    app.Update();
    gfx->Render();
  }
  const std::vector<std::uint32_t> pixels = rendertest::DrawAndReadBack(gfx, kW, kH);
  const texturetest::Bytes png = texturetest::Png(kW, kH, pixels);
  Write("cloth_frame.png", std::string(png.begin(), png.end()));
  auto at = [&pixels](int x, int y) { return pixels[static_cast<std::size_t>(y * kW + x)]; };

  // The top row is held: its vertices are where the file put them, and so is
  // the first row of pixels, from x 48 to 111.
  for (int c = 0; c < 5; ++c) {
    EXPECT_NEAR(morph->GetVertices()[c].x, -32.0f + 16.0f * c, 1e-3f) << c;
    EXPECT_NEAR(morph->GetVertices()[c].y, 0.0f, 1e-3f) << c;
  }
  for (int x = 48; x < 112; ++x) EXPECT_NE(at(x, 20), 0xFF000000u) << x;
  EXPECT_EQ(at(47, 20), 0xFF000000u);
  EXPECT_EQ(at(112, 20), 0xFF000000u);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(at(x, y), 0xFF000000u) << x << "," << y;

  // Below, the cloth reaches down to its lowest vertex, which gravity has
  // drawn below the picture's own bottom edge.
  float lowest = 0.0f;
  for (int i = 0; i < morph->GetVertexCount(); ++i)
    lowest = std::max(lowest, morph->GetVertices()[i].y);
  EXPECT_GT(lowest, 64.0f);
  int bottom = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (at(x, y) != 0xFF000000u) bottom = std::max(bottom, y);
  EXPECT_GE(bottom, 20 + 64);
  EXPECT_NEAR(bottom, 20.0f + lowest, 1.5f);
  // The middle column is lit all the way down.
  for (int y = 20; y < bottom; ++y) EXPECT_NE(at(80, y), 0xFF000000u) << y;
}

}  // namespace
