// The generated pictures do what the models that cut them rely on: the
// progress bar's fill can be revealed by an alpha test, a turning chip's two
// frames join into one cube, and the icon is a picture the window takes.
#include <algorithm>

#include "platform/Platform.h"
#include "render/scene/ModelDefinition.h"
#include "tests/data/DataSetFixture.h"

namespace {

using namespace datatest;

class Pictures : public DataSet {
 protected:
  void SetUp() override {
    DataSet::SetUp();
    if (HasFatalFailure()) return;
    StartRenderer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app->LoadDataFile("Data/Models/gui.xml", nullptr));
    ASSERT_TRUE(app->LoadDataFile("Data/Models/chips.xml", nullptr));
  }
  const ModelDefinition* Model(const char* name) {
    return gfx->GetModelDef(gfx->FindModelId(name));
  }
};

TEST_F(Pictures, TheProgressFillRisesFromOneTo253LeftToRightWithNoClearTexel) {
  const ModelDefinition* bar = Model("progress");
  ASSERT_NE(bar, nullptr);
  const ImageRecord* fill = nullptr;
  for (std::uint32_t i = 0; i < bar->imageCount; ++i)
    if ((bar->images[i].blend & 0xFF) == 5) fill = &bar->images[i];
  ASSERT_NE(fill, nullptr) << "no sprite drawn with the alpha test";
  const Picture p = ReadPicture(fill->texture);
  ASSERT_GE(p.width, static_cast<std::uint32_t>(fill->tx + fill->w));
  ASSERT_GE(p.height, static_cast<std::uint32_t>(fill->ty + fill->h));
  int lowest = 256, highest = -1;
  for (int y = 0; y < fill->h; ++y) {
    int last = 0;
    for (int x = 0; x < fill->w; ++x) {
      const int a = p.Alpha(static_cast<std::uint32_t>(fill->tx + x), static_cast<std::uint32_t>(fill->ty + y));
      ASSERT_NE(a, 0) << x << "," << y;
      ASSERT_NE(a, 254) << x << "," << y;
      if (a == 255) continue;  // the rim round the bar, never revealed
      EXPECT_GE(a, last) << x << "," << y;
      last = a;
      lowest = std::min(lowest, a);
      highest = std::max(highest, a);
    }
  }
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 253);
  // Through the middle of the bar the fill starts at its left end and ends
  // at its right one, so that a full bar is full.
  const std::uint32_t mid = static_cast<std::uint32_t>(fill->ty + fill->h / 2);
  EXPECT_LE(p.Alpha(static_cast<std::uint32_t>(fill->tx + 1), mid), 3);
  EXPECT_GE(p.Alpha(static_cast<std::uint32_t>(fill->tx + fill->w - 2), mid), 250);
}

// The frames of one chip model as pictures, cut by its sprites.
std::vector<Picture> Frames(const ModelDefinition* d) {
  std::vector<Picture> out;
  if (!d || d->animationCount != 1) return out;
  const AnimRecord& a = d->animations[0];
  const Picture sheet = ReadPicture(a.images[0].texture);
  for (std::uint32_t i = 0; i < a.imageCount; ++i) {
    const ImageRecord& r = a.images[i];
    Picture f;
    f.width = static_cast<std::uint32_t>(r.w);
    f.height = static_cast<std::uint32_t>(r.h);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        for (int c = 0; c < 4; ++c)
          f.bytes.push_back(sheet.bytes[(static_cast<std::size_t>(r.ty + y) * sheet.width + r.tx + x) * 4 + c]);
    out.push_back(f);
  }
  return out;
}

TEST_F(Pictures, ATurningChipsTwoFramesJoinIntoOneCube) {
  for (const char* family : {"_hor", "_vert"}) {
    SCOPED_TRACE(family);
    const bool vertical = family[1] == 'v';
    const std::vector<Picture> leaving = Frames(Model((std::string("3") + family).c_str()));
    const std::vector<Picture> coming = Frames(Model((std::string("4") + family).c_str()));
    ASSERT_EQ(leaving.size(), 21u);
    ASSERT_EQ(coming.size(), 21u);
    const std::uint32_t side = leaving[10].width, middle = side / 2;
    auto alpha = [&](const Picture& p, std::uint32_t along) {
      return vertical ? p.Alpha(middle, along) : p.Alpha(along, middle);
    };
    // At rest the face is whole in the middle; turned fully away it is gone.
    EXPECT_EQ(alpha(leaving[10], middle), 255);
    for (int away : {0, 20}) {
      int shown = 0;
      for (std::uint32_t i = 0; i < side; ++i) shown += alpha(leaving[static_cast<std::size_t>(away)], i) > 128;
      EXPECT_LE(shown, 4) << "frame " << away;
    }
    // Frame k of the chip that goes and frame k +/- 10 of the one that
    // comes, as the game draws them together: one solid cube across.
    for (int k = 1; k < 20; ++k) {
      if (k == 10) continue;
      const Picture& a = leaving[static_cast<std::size_t>(k)];
      const Picture& b = coming[static_cast<std::size_t>(k < 10 ? k + 10 : k - 10)];
      std::vector<float> cover(side);
      for (std::uint32_t i = 0; i < side; ++i) {
        const float fa = alpha(a, i) / 255.0f, fb = alpha(b, i) / 255.0f;
        cover[i] = fa + fb * (1 - fa);
      }
      std::uint32_t first = 0, last = side - 1;
      while (first < side && cover[first] < 0.5f) ++first;
      while (last > first && cover[last] < 0.5f) --last;
      ASSERT_GT(last - first, side / 2) << "frame " << k;
      for (std::uint32_t i = first + 1; i < last; ++i)
        EXPECT_GE(cover[i], 0.9f) << "frame " << k << " at " << i;
    }
  }
}

TEST_F(Pictures, TheLogoFillsTheScreenAndTheIconIsAWindowIcon) {
  const Picture logo = ReadPicture("Data/Pictures/logo.png");
  EXPECT_EQ(logo.width, 1024u);
  EXPECT_EQ(logo.height, 768u);
  const std::string icon = testenv::ReadFile("Resources/icon101.png");
  ASSERT_FALSE(icon.empty());
  HICON h = PlatformIconFromPng(icon.data(), icon.size());
  ASSERT_NE(h, nullptr);
  DestroyIcon(h);
  const Picture p = ReadPicture("Resources/icon101.png");
  EXPECT_EQ(p.width, 64u);
  EXPECT_EQ(p.height, 64u);
  EXPECT_EQ(p.Alpha(32, 32), 255);  // a chip in the middle
  EXPECT_EQ(p.Alpha(0, 0), 0);      // on nothing
}

}  // namespace
