// A spline file moving and fading a model, drawn on GL and read back at
// fixed timer steps: the picture is where, and as strong as, the curves say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/motion/AnimationManager.h"
#include "render/scene/Model.h"
#include "render/motion/SplineFile.h"
#include "tests/render/FrameReadBack.h"
#include "tests/render/ModelFixture.h"
#include "tests/render/TrackProbe.h"

namespace {

class SplineModelFrame : public modeltest::ModelFixture {
 protected:
  std::vector<std::uint32_t> Draw() { return rendertest::DrawAndReadBack(gfx, kW, kH); }
  static constexpr int kW = 64, kH = 16;
};

}  // namespace

TEST_F(SplineModelFrame, AModelMovesAndFadesAlongTheFile) {
  motiontest::SteppedClock clock;
  clock.Settle();
  Open(kW, kH, false);
  MakeTexture("dot.png", 8, 8);
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="dot"><Sprite texture="dot.png" w="8" h="8"/></Model></Models>)"));
  const std::int32_t id = LoadAnimationFile(Write("slide.xml",
      "<Splines>"
      "<Spline type='position' time='1'><Point t='0' x='0' y='4'/><Point t='1' x='32' y='4'/></Spline>"
      "<Spline type='alpha'><Point t='0' x='FF000000'/><Point t='1' x='00000000'/></Spline>"
      "</Splines>").c_str());
  ASSERT_GE(id, 0);
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("dot"));
  m->PlayAnimationDefault(id);

  int firstColumnAtStart = -1;
  int frame = 0;
  for (int at : {0, 4, 8, 12}) {
    for (; frame < at; ++frame) clock.Frame();
    const std::vector<std::uint32_t> pixels = Draw();
    // After n frames the curves stand at n / 16 of their way.
    const int row = 8;
    int first = -1, last = -1;
    for (int x = 0; x < kW; ++x)
      if (pixels[row * kW + x] & 0x00FFFFFFu) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << "frame " << at;
    if (at == 0) firstColumnAtStart = first;
    EXPECT_EQ(first, firstColumnAtStart + 2 * at) << "frame " << at;
    EXPECT_EQ(last - first, 7) << "frame " << at;
    // White over black at the model's alpha.
    const double alpha = 255.0 * (1.0 - at / 16.0);
    const int green = static_cast<int>((pixels[row * kW + first + 3] >> 8) & 0xFF);
    EXPECT_NEAR(green, alpha * 254.0 / 255.0, 3.0) << "frame " << at;
  }
  // Nothing above or below the sprite's rows.
  const std::vector<std::uint32_t> pixels = Draw();
  for (int x = 0; x < kW; ++x) EXPECT_EQ(pixels[2 * kW + x] & 0x00FFFFFFu, 0u);
}
