// A progress bar drawn on the GL device: its alpha test lets through the
// pixels whose alpha is at most the reference, compared as whole bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/PanelControlProgress.h"
#include "render/scene/ModelDefinition.h"
#include "tests/render/FrameReadBack.h"
#include "tests/render/GfxFixture.h"

namespace {

class ProgressGl : public gfxtest::GfxFixture {
 protected:
  static constexpr int kWidth = 256;
  void SetUp() override {
    GfxFixture::SetUp();
    Prepare(kWidth, 16, false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Start(kWidth, 16));
    // White, with the alpha of each column its x: column x passes a
    // reference r exactly when x <= r.
    const std::uint32_t t = gfx->CreateTexture(kWidth, 4, 0);
    int pitch = 0;
    std::uint32_t* px = gfx->LockTexture(t, pitch);
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < kWidth; ++x)
        px[y * (pitch / 4) + x] = static_cast<std::uint32_t>(x) << 24 | 0x00FFFFFFu;
    gfx->UnlockTexture(t);
    gfx->RegisterTextureByName(t, "bar.png");
    ModelDefinition d;
    d.images = new ImageRecord[1];
    d.imageCount = 1;
    d.images[0].w = kWidth;
    d.images[0].h = 4;
    d.images[0].blend = 5;
    d.images[0].texture = CopyRecordString("bar.png");
    gfx->AddModel("bar", d);
    bar = new PanelControlProgress("progress");
    bar->SetParent(gfx->GetRoot());
    bar->SetFadeable(false);
    ASSERT_TRUE(bar->SetModelByName("bar"));
    bar->SetPosition(math::vector2(0.0f, 4.0f));
  }
  // The lit pixels of the bar's middle row.
  int LitColumns() {
    const std::vector<std::uint32_t> row = rendertest::DrawAndReadBack(gfx, kWidth, 16);
    int lit = 0;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = row[6 * kWidth + x] & 0xFFFFFFu;
      // The renderer's colour modulation gives FE for a white channel.
      EXPECT_TRUE(p == 0 || p == 0xFEFEFEu) << x << " " << std::hex << p;
      if (p) ++lit;
    }
    return lit;
  }
  PanelControlProgress* bar = nullptr;
};

}  // namespace

TEST_F(ProgressGl, AHalfFullBarShowsTheColumnsUpToItsReference) {
  struct Case {
    float value;
    int lit;  // the columns of alpha 0 to the reference
  } cases[] = {{0.5f, 127}, {1.0f, 254}, {0.0f, 1}, {0.99f, 251}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar->SetValue(c.value);
    EXPECT_EQ(LitColumns(), c.lit);
  }
}
