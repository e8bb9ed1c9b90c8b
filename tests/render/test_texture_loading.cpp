// Tiles cut from large pictures, the registry of texture names with its load
// blocks, and the progressive load queue with its time budget, progress bar
// and completion callback.
#include <cmath>

#include "framework/SignalManager.h"
#include "gui/PanelControlProgress.h"
#include "platform/TestHooks.h"
#include "tests/render/TextureFixture.h"

using namespace texturetest;

namespace {

// --- tiles -----------------------------------------------------------------

TEST_F(TextureTest, A2047PixelWidePictureGivesTwoTilesSharingAColumn) {
  const Pixels p = Pattern(2047, 3);
  const std::string name = Write("wide.tga", Tga(2047, 3, p));
  const struct {
    int tile;
    float x0, x1;
  } cases[] = {{0, 0, 1024}, {1, 1023, 2047}};
  std::uint32_t tiles[2];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tile);
    math::rect bounds(0, 0, 2047, 3);
    const std::uint32_t t = gfx_->LoadTextureTile(name.c_str(), c.tile, 0, bounds);
    ASSERT_NE(t, kNoTexture);
    tiles[c.tile] = t;
    EXPECT_EQ(bounds.min.x, c.x0);
    EXPECT_EQ(bounds.max.x, c.x1);
    EXPECT_EQ(bounds.min.y, 0.0f);
    EXPECT_EQ(bounds.max.y, 3.0f);
    const math::vector2 size = gfx_->GetTextureSize(t);
    EXPECT_EQ(size.x, 1024.0f);
    EXPECT_EQ(size.y, 32.0f);
    const Pixels got = Read(t);
    const int x0 = static_cast<int>(c.x0), w = static_cast<int>(c.x1 - c.x0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 1024; ++x)
        ASSERT_EQ(got[y * 1024 + x], x < w && y < 3 ? p[y * 2047 + x0 + x] : 0u) << x << "," << y;
    // A tile not cut yet is looked for as a file first.
    EXPECT_TRUE(Logged("Texture not found:" + name + "_" + std::to_string(c.tile) + "_0\n"));
  }
  EXPECT_NE(tiles[0], tiles[1]);
  gfx_->FreeDecodedImage();

  // A tile cut before comes from the cache, without the picture.
  math::rect bounds(0, 0, 2047, 3);
  EXPECT_EQ(gfx_->LoadTextureTile(name.c_str(), 1, 0, bounds), tiles[1]);
  EXPECT_EQ(bounds.min.x, 1023.0f);
  EXPECT_EQ(Refs(tiles[1]), 2);
  gfx_->ReleaseTexture(tiles[1]);
  for (std::uint32_t t : tiles) gfx_->ReleaseTexture(t);
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);
}

TEST_F(TextureTest, TileRowsStartEvery1023PixelsToo) {
  const Pixels p = Pattern(2, 1030);
  const std::string name = Write("tall.png", Png(2, 1030, p));
  math::rect bounds(0, 0, 2, 1030);
  const std::uint32_t t = gfx_->LoadTextureTile(name.c_str(), 0, 1, bounds);
  ASSERT_NE(t, kNoTexture);
  EXPECT_EQ(bounds.min.y, 1023.0f);
  EXPECT_EQ(bounds.max.y, 1030.0f);
  const math::vector2 size = gfx_->GetTextureSize(t);
  EXPECT_EQ(size.x, 32.0f);
  EXPECT_EQ(size.y, 32.0f);
  const Pixels got = Read(t);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(got[y * 32 + 1], p[(1023 + y) * 2 + 1]) << y;
  gfx_->ReleaseTexture(t);
}

TEST_F(TextureTest, AKeptPictureIsNotCutForAnotherName) {
  const Pixels a = Pattern(40, 2, 0xFF), b = Pattern(40, 2, 0x80);
  const std::string first = Write("a.tga", Tga(40, 2, a));
  const std::string second = Write("b.tga", Tga(40, 2, b));
  math::rect bounds(0, 0, 40, 2);
  const std::uint32_t ta = gfx_->LoadTextureTile(first.c_str(), 0, 0, bounds);
  bounds = math::rect(0, 0, 40, 2);
  const std::uint32_t tb = gfx_->LoadTextureTile(second.c_str(), 0, 0, bounds);
  ASSERT_NE(ta, kNoTexture);
  ASSERT_NE(tb, kNoTexture);
  EXPECT_EQ(Read(ta)[64 + 5], a[40 + 5]);
  EXPECT_EQ(Read(tb)[64 + 5], b[40 + 5]);
  gfx_->ReleaseTexture(ta);
  gfx_->ReleaseTexture(tb);
}

TEST_F(TextureTest, TileBoundsPastThePictureCopyOnlyWhatItHas) {
  const Pixels p = Pattern(30, 4);
  const std::string name = Write("small.tga", Tga(30, 4, p));
  // The caller says 4000 x 9 for a 30 x 4 picture.
  math::rect bounds(0, 0, 4000, 9);
  const std::uint32_t t = gfx_->LoadTextureTile(name.c_str(), 0, 0, bounds);
  ASSERT_NE(t, kNoTexture);
  EXPECT_EQ(bounds.max.x, 1024.0f);
  EXPECT_EQ(bounds.max.y, 9.0f);
  const Pixels got = Read(t);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(got[y * 1024 + x], x < 30 && y < 4 ? p[y * 30 + x] : 0u) << x << "," << y;
  gfx_->ReleaseTexture(t);

  // Tiles wholly past the picture are one small empty texture, each with a
  // reference of its own, whatever tile and bounds they stand for.
  bounds = math::rect(0, 0, 4000, 9);
  const std::uint32_t beyond = gfx_->LoadTextureTile(name.c_str(), 2, 0, bounds);
  ASSERT_NE(beyond, kNoTexture);
  EXPECT_EQ(bounds.min.x, 2046.0f);
  EXPECT_EQ(bounds.max.x, 3070.0f);
  EXPECT_EQ(gfx_->GetTextureSize(beyond), math::vector2(32.0f, 32.0f));
  for (std::uint32_t v : Read(beyond)) ASSERT_EQ(v, 0u);
  bounds = math::rect(0, 0, 4000, 2000);
  EXPECT_EQ(gfx_->LoadTextureTile(name.c_str(), 3, 1, bounds), beyond);
  EXPECT_EQ(bounds.min.y, 1023.0f);
  gfx_->ReleaseTexture(beyond);
  gfx_->ReleaseTexture(beyond);
  EXPECT_TRUE(Alive(beyond));
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 0u);
}

TEST_F(TextureTest, TilesOfWhatCannotBeDecodedAreNone) {
  const struct {
    const char* file;
    Bytes bytes;  // empty: no file
  } cases[] = {
      {"none.tga", {}},
      {"pic.dds", Dds(2, 2, Pattern(2, 2))},  // not a tile format
      {"pic.psd", Psd(2, 2, Pattern(2, 2))},
      {"broken.png", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.bytes.empty() ? Path(c.file) : Write(c.file, c.bytes);
    math::rect bounds(0, 0, 2, 2);
    EXPECT_EQ(gfx_->LoadTextureTile(name.c_str(), 0, 0, bounds), kNoTexture);
    EXPECT_EQ(bounds.max.x, 2.0f);
  }
  math::rect bounds(0, 0, 2, 2);
  EXPECT_EQ(gfx_->LoadTextureTile(nullptr, 0, 0, bounds), kNoTexture);
}

// --- the registry and the queue ------------------------------------------------

// The values a progress bar is given, read through signal 8.
class ProgressRecorder {
 public:
  explicit ProgressRecorder(PanelControlProgress* bar) : bar_(bar) {
    connection_.Connect(GetSignal(SIGNAL_PROGRESS_SET), [this](SignalValue v) {
      EXPECT_EQ(FromSignalValue<TransformNode*>(v), bar_);
      values.push_back(bar_->GetValue());
    });
  }
  std::vector<float> values;

 private:
  PanelControlProgress* bar_;
  SignalConnection connection_;
};

struct Finished {
  int calls = 0;
  int value = -1;
  static void Callback(void* argument, int value) {
    auto* f = static_cast<Finished*>(argument);
    ++f->calls;
    f->value = value;
  }
};

// A counter that moves by a fixed step at every reading.
std::int64_t g_ticks = 0;
std::int64_t g_step = 0;
std::int64_t SteppingClock() { return g_ticks += g_step; }

class LoadQueueTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    g_ticks = 0;
    g_step = 0;
    platformtest::SetClock(&SteppingClock, 1000);
  }
  void TearDown() override {
    platformtest::SetClock(nullptr, 0);
    TextureTest::TearDown();
  }
  // n picture files, registered under mask.
  std::vector<std::string> AddPictures(const std::string& stem, int n, std::uint32_t mask) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      names.push_back(Write(stem + std::to_string(i) + ".tga", Tga(1, 1, Pattern(1, 1))));
      gfx_->AddTextureName(names.back().c_str(), mask);
    }
    return names;
  }
};

TEST_F(LoadQueueTest, NamesJoinTheBlocksOfEveryMaskTheyAreGiven) {
  gfx_->AddTextureName("a.tga", 1);
  gfx_->AddTextureName("a.tga", 4);
  gfx_->AddTextureName("b.tga", 2);
  gfx_->AddTextureName("every.tga", 0);
  gfx_->AddTextureName(nullptr, 1);
  EXPECT_EQ(gfx_->GetTextureNameCount(), 3u);
  const struct {
    std::uint32_t mask;
    std::size_t queued;
  } cases[] = {{1, 2}, {4, 2}, {2, 2}, {8, 1}, {6, 3}, {0, 1}};
  for (const auto& c : cases) {
    gfx_->QueueTextureBlock(c.mask);
    EXPECT_TRUE(gfx_->IsLoading());
    EXPECT_EQ(gfx_->GetLoadQueueSize(), c.queued) << c.mask;
    gfx_->ProcessLoadQueue();
    EXPECT_FALSE(gfx_->IsLoading());
    EXPECT_EQ(gfx_->GetLoadQueueSize(), 0u);
  }
}

TEST_F(LoadQueueTest, TenNamesMoveTheBarInTenthsThenTheCallbackRuns) {
  const std::vector<std::string> names = AddPictures("pic", 10, 1);
  AddPictures("other", 3, 2);
  PanelControlProgress bar;
  ProgressRecorder progress(&bar);
  Finished finished;
  gfx_->BeginLoading(1, &bar, &Finished::Callback, &finished);
  EXPECT_EQ(gfx_->GetLoadQueueSize(), 10u);
  // The clock stands still: the whole block loads in one frame.
  gfx_->ProcessLoadQueue();
  ASSERT_EQ(progress.values.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(progress.values[i], 0.1f * (i + 1), 1e-5f) << i;
  EXPECT_EQ(finished.calls, 1);
  EXPECT_EQ(finished.value, 0);
  EXPECT_FALSE(gfx_->IsLoading());

  // Every texture stays cached with the reference it was made with.
  for (const std::string& n : names) {
    const std::uint32_t t = gfx_->FindTexture(n.c_str());
    ASSERT_NE(t, kNoTexture) << n;
    EXPECT_EQ(Refs(t), 2);
    gfx_->ReleaseTexture(t);
  }
  EXPECT_EQ(gfx_->FindTexture(Path("other0.tga").c_str()), kNoTexture);

  // Nothing more happens once the load has ended.
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(finished.calls, 1);
  EXPECT_EQ(progress.values.size(), 10u);
}

TEST_F(LoadQueueTest, AFrameEndsOnceTheSummedReadingsPassTheBudget) {
  AddPictures("pic", 7, 1);
  Finished finished;
  gfx_->BeginLoading(1, nullptr, &Finished::Callback, &finished);
  // 20 ms a reading: readings of 20, 40 and 60 ms sum to 120 ms after the
  // third texture (the latest reading alone would allow five).
  g_step = 20;
  for (std::size_t left : {std::size_t{4}, std::size_t{1}}) {
    gfx_->ProcessLoadQueue();
    EXPECT_EQ(gfx_->GetLoadQueueSize(), left);
    EXPECT_EQ(finished.calls, 0);
  }
  // The last one leaves time over: the load ends in the same frame.
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(gfx_->GetLoadQueueSize(), 0u);
  EXPECT_EQ(finished.calls, 1);
  EXPECT_FALSE(gfx_->IsLoading());

  // However slow a texture, each frame loads one.
  AddPictures("slow", 3, 2);
  gfx_->BeginLoading(2, nullptr, &Finished::Callback, &finished);
  g_step = 5000;
  for (std::size_t left : {std::size_t{2}, std::size_t{1}, std::size_t{0}}) {
    gfx_->ProcessLoadQueue();
    EXPECT_EQ(gfx_->GetLoadQueueSize(), left);
  }
  // The budget ran out with the last texture: the end comes a frame later.
  EXPECT_EQ(finished.calls, 1);
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(finished.calls, 2);
}

TEST_F(LoadQueueTest, ABlockWithoutNamesFinishesOnTheNextFrame) {
  AddPictures("pic", 2, 1);
  PanelControlProgress bar;
  ProgressRecorder progress(&bar);
  Finished finished;
  gfx_->BeginLoading(8, &bar, &Finished::Callback, &finished);
  EXPECT_TRUE(gfx_->IsLoading());
  EXPECT_EQ(finished.calls, 0);
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(finished.calls, 1);
  EXPECT_TRUE(progress.values.empty());

  // Without an argument the callback is not called.
  gfx_->BeginLoading(8, nullptr, &Finished::Callback, nullptr);
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(finished.calls, 1);
  EXPECT_FALSE(gfx_->IsLoading());
}

TEST_F(LoadQueueTest, NamesLeftFromAnEarlierBlockKeepTheBarWithinRange) {
  AddPictures("pic", 4, 1);
  gfx_->QueueTextureBlock(1);
  g_step = 60;
  gfx_->ProcessLoadQueue();  // 60 + 120 ms: two loaded, two left
  ASSERT_EQ(gfx_->GetLoadQueueSize(), 2u);

  // A block that matches nothing: its total is 0, the two old names stay.
  PanelControlProgress bar;
  ProgressRecorder progress(&bar);
  Finished finished;
  gfx_->BeginLoading(16, &bar, &Finished::Callback, &finished);
  EXPECT_EQ(gfx_->GetLoadQueueSize(), 2u);
  g_step = 0;
  gfx_->ProcessLoadQueue();
  ASSERT_EQ(progress.values.size(), 2u);
  for (float v : progress.values) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(v, 1.0f);
  }
  EXPECT_EQ(finished.calls, 1);
}

TEST_F(LoadQueueTest, ACallbackMayStartTheNextLoad) {
  AddPictures("first", 1, 1);
  const std::vector<std::string> second = AddPictures("second", 2, 2);
  struct Chain {
    Gfx* gfx;
    Finished last;
    static void Next(void* argument, int) {
      auto* c = static_cast<Chain*>(argument);
      c->gfx->BeginLoading(2, nullptr, &Finished::Callback, &c->last);
    }
  } chain{gfx_, {}};
  gfx_->BeginLoading(1, nullptr, &Chain::Next, &chain);
  gfx_->ProcessLoadQueue();
  EXPECT_TRUE(gfx_->IsLoading());
  EXPECT_EQ(gfx_->GetLoadQueueSize(), 2u);
  gfx_->ProcessLoadQueue();
  EXPECT_EQ(chain.last.calls, 1);
  EXPECT_FALSE(gfx_->IsLoading());
  const std::uint32_t t = gfx_->FindTexture(second[1].c_str());
  EXPECT_NE(t, kNoTexture);
  gfx_->ReleaseTexture(t);
}

TEST_F(LoadQueueTest, RegisteredTexturesLoadAllAtOnce) {
  const std::vector<std::string> names = AddPictures("pic", 3, 1);
  gfx_->AddTextureName(Path("missing.tga").c_str(), 2);
  EXPECT_EQ(gfx_->LoadRegisteredTextures(), 0);
  EXPECT_FALSE(gfx_->IsLoading());
  EXPECT_EQ(gfx_->GetCachedTextureCount(), 3u);
  EXPECT_TRUE(Logged("Texture not found:" + Path("missing.tga")));
}

TEST(ProgressBar, ValuesAreHeldWithinZeroAndOne) {
  PanelControlProgress bar;
  const struct {
    float in, out;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    bar.SetValue(c.in);
    EXPECT_EQ(bar.GetValue(), c.out) << c.in;
  }
  SingletonDestroyList::GetOrCreate()->DestroyAll();
}

}  // namespace
