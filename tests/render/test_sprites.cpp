// Sprites: the quad helpers, depth keys, image sprites with their texture
// coordinates and tiles, frame animations (time to frame, loop, once,
// reverse, the completion signal) and animations of frame lists, with the
// references they hold on their textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Matrix3.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteAnim.h"
#include "render/scene/SpriteAnimArray.h"
#include "render/scene/SpriteImage.h"
#include "tests/render/ModelFixture.h"

namespace {

math::matrix3 Translation(float x, float y) {
  math::matrix3 m(true);
  m.SetTranslation(math::vector2(x, y));
  return m;
}

// Flattens the quad in vertex order, top left, top right, bottom left, bottom right, so a plain
// picture reads l, t, r, t, l, b, r, b. The tests below compare against lists in that order.
std::vector<float> UVs(const Quad& q) {
  std::vector<float> out;
  for (const QuadVertex& v : q.v) {
    out.push_back(v.u);
    out.push_back(v.v);
  }
  return out;
}

TEST(QuadHelpers, CornersGetHalfAPixelAndUVsTheirOrder) {
  Quad q;
  QuadSetUV(q, 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(UVs(q), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.4f, 0.3f, 0.4f}));
  QuadSetRect(q, math::rect(1.0f, 2.0f, 5.0f, 7.0f));
  // Halves are exact in binary floating point, so these corners can be compared for equality. The
  // rotated ones further down need a tolerance.
  const float xs[4] = {1.5f, 5.5f, 1.5f, 5.5f}, ys[4] = {2.5f, 2.5f, 7.5f, 7.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.v[i].x, xs[i]) << i;
    EXPECT_EQ(q.v[i].y, ys[i]) << i;
  }
  // A quarter turn, doubled, then moved: (x, y) -> (-2y, 2x) + (100, 50).
  math::matrix3 m(true);
  m.SetRotation(static_cast<float>(M_PI / 2));
  m.Scale(math::vector2(2.0f, 2.0f));
  m.SetTranslation(math::vector2(100.0f, 50.0f));
  // The corner (10, 0) turns to (0, 10), doubles to (0, 20) and moves to (100, 70), which with the
  // half pixel is vertex 1 at (100.5, 70.5).
  QuadTransformRect(q, math::rect(0.0f, 0.0f, 10.0f, 5.0f), m);
  const float tx[4] = {100.5f, 100.5f, 90.5f, 90.5f}, ty[4] = {50.5f, 70.5f, 50.5f, 70.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q.v[i].x, tx[i], 1e-4) << i;
    EXPECT_NEAR(q.v[i].y, ty[i], 1e-4) << i;
  }
  QuadSetColor(q, 0x80112233u);
  QuadSetZ(q, 0.25f);
  for (const QuadVertex& v : q.v) {
    EXPECT_EQ(v.color, 0x80112233u);
    EXPECT_EQ(v.z, 0.25f);
  }
}

TEST(QuadHelpers, SnappedCornersAreCutTowardZeroBeforeTheHalfPixel) {
  // The fraction is dropped, not floored: -3.2 becomes -3 and then -2.5, and -0.9 becomes 0 and
  // then 0.5. 1e30 lies far outside the range of an int and has to come through unchanged; half a
  // pixel is lost in a float of that size.
  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {10.7f, -3.2f, 10.5f, -2.5f},
      {-0.9f, 0.9f, 0.5f, 0.5f},
      {-1.0f, 2.0f, -0.5f, 2.5f},
      {1e30f, -1e30f, 1e30f, -1e30f},
  };
  for (const Case& c : cases) {
    Quad q;
    // An empty rectangle puts all four corners on the translation itself, so one expected point
    // serves every vertex.
    QuadTransformRectSnapped(q, math::rect(0.0f, 0.0f, 0.0f, 0.0f), Translation(c.x, c.y));
    for (const QuadVertex& v : q.v) {
      EXPECT_EQ(v.x, c.wantX) << c.x;
      EXPECT_EQ(v.y, c.wantY) << c.y;
    }
  }
}

// Gives each test an open device and one model without a parent. The model starts as not fadeable,
// so brightness does not alter its quads unless a test turns that on. The hand-driven clock is
// taken away before the base fixture is torn down, so it cannot reach the next test.
class Sprites : public modeltest::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    Open();
    model = Model::Create(nullptr);
    model->SetFadeable(false);
  }
  void TearDown() override {
    platformtest::SetClock(nullptr, 0);
    ModelFixture::TearDown();
  }
  // Fills the fields the tests vary and leaves the others as ImageRecord sets them. The record
  // stores the name's pointer, not a copy, so the name must outlive the record; string literals
  // do.
  static ImageRecord Image(const char* texture, int dx, int dy, int w, int h, int tx = 0,
                           int ty = 0) {
    ImageRecord r;
    r.texture = const_cast<char*>(texture);
    r.dx = dx;
    r.dy = dy;
    r.w = w;
    r.h = h;
    r.tx = tx;
    r.ty = ty;
    return r;
  }
  // An animation of n images on texture "anim.png", each 8 x 8 at (8i, 0).
  // Sprites keep the record: it stays here until the next call.
  const AnimRecord& Frames(int n, float fps) {
    if (!gfx->named.count("anim.png")) MakeTexture("anim.png", 64, 64);
    images.clear();
    for (int i = 0; i < n; ++i) images.push_back(Image("anim.png", 0, 0, 8, 8, 8 * i, 0));
    anim = AnimRecord();
    // The pointer is taken after the last push_back, because a growing vector may move its
    // elements. For n = 0 it is null with a count of 0.
    anim.images = images.empty() ? nullptr : images.data();
    anim.imageCount = static_cast<std::uint32_t>(images.size());
    anim.fps = fps;
    return anim;
  }
  // AddSprite hands back the base type, and the cast is right because the factory passed in is
  // SpriteAnim's own. The model holds the sprite, so callers do not delete it.
  SpriteAnim* Anim(const AnimRecord& rec) {
    auto* s = static_cast<SpriteAnim*>(model->AddSprite(&SpriteAnim::Create));
    s->Setup(rec);
    return s;
  }
  // The clock advanced by ms and the frame timer updated: the frame time
  // every sprite then adds.
  float Tick(int ms) {
    s_counter += ms;
    Timer::Instance()->Update();
    return Timer::Instance()->GetDeltaIfRunning();
  }
  void UseHandClock() {
    s_counter = 0;
    // The clock runs at 1000 counts per second, so one count is a millisecond. The lambda captures
    // nothing and can stand as a plain function, which is why the counter is static; being shared
    // by all tests, it is set back to 0 above.
    platformtest::SetClock([] { return s_counter; }, 1000);
    Timer::Instance();
  }

  static inline std::int64_t s_counter = 0;
  Model* model = nullptr;
  std::vector<ImageRecord> images;
  AnimRecord anim;
};

TEST_F(Sprites, DynamicOwnersSortTheirSpritesByWorldY) {
  // The key is the layer plus the world y cut toward zero: 310.7 gives 5 + 310 = 315, -0.5 gives 5
  // + 0, and -20.2 gives 5 - 20 = -15. A y too large for an int stops at the highest int instead
  // of wrapping. Without a dynamic owner or the sort flag the key is the layer alone.
  struct Case {
    bool dynamic;
    std::uint32_t flags;
    float y;
    int want;
  } cases[] = {
      {true, 0, 310.7f, 315},
      {false, 0, 310.7f, 5},
      {false, Sprite::FLAG_SORT_BY_Y, 310.7f, 315},
      {true, 0, -0.5f, 5},
      {true, 0, -20.2f, -15},
      {true, 0, 1e30f, 2147483647},
  };
  for (const Case& c : cases) {
    Model* m = Model::Create(nullptr);
    m->SetDynamic(c.dynamic, false);
    Sprite* s = m->AddSprite(&SpriteImage::Create);
    s->SetLayer(5);
    s->SetFlags(c.flags);
    m->SetPosition(math::vector2(3.0f, c.y));
    // Called for its effect: working out the world matrix hands the new position to the sprites,
    // and the key is derived there.
    m->GetWorldMatrix();
    EXPECT_EQ(s->GetLayer(false), c.want) << c.y << " " << c.dynamic;
    // Asking for the lowest layer gives the plain layer, whatever the sorting.
    EXPECT_EQ(s->GetLayer(true), 5);
  }
}

TEST_F(Sprites, AnImageTakesItsPartOfTheTextureMirroredAsItsFlipsSay) {
  MakeTexture("img.png", 64, 64);
  // The part starts at texel (8, 16) and is 16 x 32, so on a 64-pixel texture it spans 8/64 =
  // 0.125 to 24/64 = 0.375 across and 16/64 = 0.25 to 48/64 = 0.75 down. A flip swaps the two ends
  // of its axis and leaves the rectangle alone.
  struct Case {
    bool fx, fy;
    float l, t, r, b;
  } cases[] = {
      {false, false, 0.125f, 0.25f, 0.375f, 0.75f},
      {true, false, 0.375f, 0.25f, 0.125f, 0.75f},
      {false, true, 0.125f, 0.75f, 0.375f, 0.25f},
      {true, true, 0.375f, 0.75f, 0.125f, 0.25f},
  };
  for (const Case& c : cases) {
    ImageRecord r = Image("img.png", -4, 6, 16, 32, 8, 16);
    r.flipx = c.fx;
    r.flipy = c.fy;
    r.sort = 3;
    r.colour = 0x80FF8040u;
    r.blend = 1;
    r.flags = Sprite::B_ACTIVE;
    Sprite* s = model->AddSprite(&SpriteImage::Create);
    s->Setup(r);
    EXPECT_EQ(UVs(s->GetQuad()), (std::vector<float>{c.l, c.t, c.r, c.t, c.l, c.b, c.r, c.b}))
        << c.fx << c.fy;
    EXPECT_EQ(s->GetRect().min, math::vector2(-4.0f, 6.0f));
    EXPECT_EQ(s->GetRect().max, math::vector2(12.0f, 38.0f));
    EXPECT_EQ(s->GetTexture(), gfx->named["img.png"]);
    EXPECT_EQ(s->GetLayer(true), 3);
    EXPECT_EQ(s->GetColor(), 0x80FF8040u);
    EXPECT_EQ(s->GetQuad().blend, 1u);
    EXPECT_EQ(s->GetFlags(), static_cast<std::uint32_t>(Sprite::B_ACTIVE));
  }
  // The sprite places its quad through the owner's matrix at once.
  model->SetPosition(math::vector2(100.0f, 200.0f));
  model->GetWorldMatrix();
  // Sprite 0 is the first case, from (-4, 6) to (12, 38). Moved by (100, 200) and by the half
  // pixel, its first corner is at 96.5 across and its last at 238.5 down.
  const Quad& q = model->GetSprite(0)->GetQuad();
  EXPECT_EQ(q.v[0].x, 96.5f);
  EXPECT_EQ(q.v[3].y, 238.5f);
}

TEST_F(Sprites, LargeImagesAreCutIntoTilesOf1024StartingEvery1023Pixels) {
  // Neighbouring tiles share one pixel, so two tiles reach 1023 + 1024 = 2047 pixels and 2048
  // needs a third. Three reach 3070, enough for 3000. The counts of both sides multiply: 1025 x
  // 1025 gives 2 x 2.
  struct Case {
    int w, h, tiles;
  } cases[] = {{1024, 1024, 1}, {1025, 10, 2}, {2047, 10, 2}, {2048, 10, 3}, {1025, 1025, 4},
               {10, 3000, 3}};
  for (const Case& c : cases) {
    gfx->tiles.clear();
    Model* m = Model::Create(nullptr);
    ImageRecord r = Image("big.png", 5, 7, c.w, c.h);
    r.sort = 2;
    r.flipx = 1;
    m->AddSprite(&SpriteImage::Create)->Setup(r);
    // One Setup call adds the further tiles to the model as sprites of their own, beside the one
    // that was set up.
    EXPECT_EQ(m->GetSpriteCount(), c.tiles) << c.w << "x" << c.h;
    EXPECT_EQ(SpriteImage::TileCount(c.w) * SpriteImage::TileCount(c.h), c.tiles);
    if (c.tiles == 1) {
      EXPECT_TRUE(gfx->tiles.empty());
      continue;
    }
    ASSERT_EQ(gfx->tiles.size(), static_cast<std::size_t>(c.tiles));
    for (int k = 0; k < c.tiles; ++k) {
      const modeltest::TileCall& call = gfx->tiles[static_cast<std::size_t>(k)];
      const Sprite* s = m->GetSprite(k);
      EXPECT_EQ(call.name, "big.png");
      // The picture's size goes in; the tile's place in it comes back.
      EXPECT_EQ(call.before.max, math::vector2(c.w, c.h));
      // The last tile is cut at the picture's edge: for a width of 1025 the second one runs from
      // 1023 to 1025 and is 2 pixels wide.
      const float x0 = 1023.0f * call.x, y0 = 1023.0f * call.y;
      const float x1 = std::min(x0 + 1024.0f, static_cast<float>(c.w));
      const float y1 = std::min(y0 + 1024.0f, static_cast<float>(c.h));
      EXPECT_EQ(s->GetRect().min, math::vector2(x0 + 5.0f, y0 + 7.0f)) << k;
      EXPECT_EQ(s->GetRect().max, math::vector2(x1 + 5.0f, y1 + 7.0f)) << k;
      // Each tile shows its own picture mirrored.
      const math::vector2 size = gfx->GetTextureSize(s->GetTexture());
      // A tile's texture may be larger than the part of the picture in it, so the coordinates end
      // at part / texture size, not at 1. The flip then puts u on the left and 0 on the right.
      const float u = (x1 - x0) / size.x, v = (y1 - y0) / size.y;
      EXPECT_EQ(UVs(s->GetQuad()), (std::vector<float>{u, 0, 0, 0, u, v, 0, v})) << k;
      EXPECT_EQ(s->GetLayer(true), 2);
    }
    // Tiles go column by column.
    EXPECT_EQ(gfx->tiles[1].x, c.h > 1024 ? 0 : 1);
    // The model's bounds are the whole picture's.
    EXPECT_EQ(m->GetLocalBounds().max, math::vector2(c.w + 5, c.h + 7));
  }
}

TEST_F(Sprites, AnImageOfAbsurdSizeIsCutIntoABoundedNumberOfTiles) {
  gfx->smallTiles = true;
  Model* m = Model::Create(nullptr);
  // At a step of 1023 this side would need over two million tiles, and adding an offset to it
  // could overflow an int. The cut stops at the limit on both sides and logs the texture's name.
  m->AddSprite(&SpriteImage::Create)->Setup(Image("huge.png", 0, 0, 2147483647, 2147483647));
  const int side = SpriteImage::kMaxTilesPerSide;
  EXPECT_EQ(m->GetSpriteCount(), side * side);
  EXPECT_NE(Log().find("Image too large:huge.png"), std::string::npos);
}

TEST_F(Sprites, TheTimeChoosesTheFrameForwardOrReversed) {
  SpriteAnim* s = Anim(Frames(4, 10.0f));
  EXPECT_EQ(s->GetFrameCount(), 4u);
  EXPECT_FLOAT_EQ(s->GetDuration(), 0.4f);
  // The time is divided by the frame length, cut to a whole number and wrapped by the frame count;
  // reversed, the result counts down from the last frame. So 0.45 gives 4, which wraps to 0, or 3
  // reversed. A negative time shows frame 0. The division has to stay in single precision: 0.5 /
  // 0.1f rounds to 5 and wraps to 1, while in double it falls just below 5 and would give 0.
  struct Case {
    float t;
    bool reverse;
    int frame;
  } cases[] = {{0.45f, false, 0}, {0.45f, true, 3}, {-0.5f, false, 0}, {0.15f, false, 1},
               {0.15f, true, 2},  {0.39f, false, 3}, {12.05f, false, 0},
               // Quotients that single precision rounds up to a whole frame.
               {0.5f, false, 1},  {0.5f, true, 2},   {0.7f, false, 3}};
  for (const Case& c : cases) {
    s->SetReverse(c.reverse);
    s->SetTime(c.t);
    EXPECT_EQ(s->GetCurrentFrame(), c.frame) << c.t << " " << c.reverse;
    // The frame's image: texture coordinates from 8 x frame pixels.
    EXPECT_FLOAT_EQ(s->GetQuad().v[0].u, c.frame * 8 / 64.0f);
  }
  // Index outside the frames: nothing changes.
  const int shown = s->GetCurrentFrame();
  // 4 is one past the last frame, and 0xFFFFFFFF is what -1 becomes as an unsigned index.
  s->SetFrame(4);
  s->SetFrame(0xFFFFFFFFu);
  EXPECT_EQ(s->GetCurrentFrame(), shown);
}

TEST_F(Sprites, AnAnimationWithoutFpsStaysOnItsFirstFrame) {
  SpriteAnim* s = Anim(Frames(3, 0.0f));
  // The frame length is 1 / fps, infinite here. A finite time divided by it is 0, so forward play
  // shows frame 0 and reversed play frame 2, and the end is never reached.
  EXPECT_TRUE(std::isinf(s->GetFrameDuration()));
  s->SetTime(5.0f);
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  s->SetReverse(1);
  s->SetTime(5.0f);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  // Played once it never completes.
  int completions = 0;
  SignalConnection c;
  c.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), [&](SignalValue) { ++completions; });
  s->SetOnce(1);
  for (int i = 0; i < 5; ++i) s->Update();
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(s->IsPlaying());
}

TEST_F(Sprites, ALoopingAnimationFollowsTheFrameTimer) {
  UseHandClock();
  SpriteAnim* s = Anim(Frames(3, 10.0f));
  float t = 0.0f;
  std::vector<int> shown, want;
  for (int i = 0; i < 16; ++i) {
    // The expected time is summed in float from the same deltas the sprite adds, so both gather
    // the same rounding error. Sixteen steps of 40 ms make 640 ms, a little over two rounds of 300
    // ms.
    t += Tick(40);
    s->Update();
    shown.push_back(s->GetCurrentFrame());
    const float duration = 1.0f / 10.0f;
    want.push_back(static_cast<int>(std::trunc(t / duration)) % 3);
  }
  EXPECT_EQ(shown, want);
  EXPECT_FLOAT_EQ(s->GetTime(), t);
  // Frames 0, 1 and 2 all came round, and 0 again.
  EXPECT_NE(std::find(shown.begin(), shown.end(), 2), shown.end());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0) > 1, true);
}

TEST_F(Sprites, APlayOnceAnimationHoldsItsLastFrameAndSignalsOnce) {
  UseHandClock();
  for (bool reverse : {false, true}) {
    SpriteAnim* s = Anim(Frames(3, 10.0f));
    s->SetOnce(1);
    s->SetReverse(reverse);
    // Set after the direction, so that the frame read into last below is already the starting one
    // for it, 2 when reversed.
    s->SetTime(0.0f);
    std::vector<SignalValue> signalled;
    // Declared after the vector its handler writes to, so it is destroyed first at the end of each
    // pass.
    SignalConnection c;
    c.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), [&](SignalValue v) { signalled.push_back(v); });
    float t = 0.0f;
    int updateOfSignal = -1, firstUpdateAtEnd = -1;
    int last = s->GetCurrentFrame();
    for (int i = 0; i < 30; ++i) {
      // Looks at the time before this step is added. The signal is thus expected from the first
      // update that finds the time already at the end, not from the one that carries it there.
      if (firstUpdateAtEnd < 0 && t >= 0.3f) firstUpdateAtEnd = i;
      const std::size_t before = signalled.size();
      const float dt = Tick(30);
      s->Update();
      if (signalled.size() > before && updateOfSignal < 0) updateOfSignal = i;
      // The sprite stops adding time once it has reached the end, so the sum here stops as well
      // and can be compared with GetTime afterwards.
      if (t < 0.3f) t += dt;
      const int f = s->GetCurrentFrame();
      // Once only moves on in its direction.
      EXPECT_TRUE(reverse ? f <= last : f >= last) << i;
      last = f;
    }
    ASSERT_EQ(signalled.size(), 1u) << reverse;
    // The value carries the owner as a TransformNode pointer. The cast makes the same conversion,
    // which matters because a base pointer may differ from the derived one.
    EXPECT_EQ(signalled[0], ToSignalValue(static_cast<TransformNode*>(model)));
    EXPECT_EQ(updateOfSignal, firstUpdateAtEnd);
    EXPECT_EQ(s->GetCurrentFrame(), reverse ? 0 : 2);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->GetTime(), t);
    // The next pass refills the record this sprite keeps, so the sprite goes first.
    model->RemoveSprite(s);
  }
}

TEST_F(Sprites, AnAnimationPlacesItsQuadAtTheNextDraw) {
  SpriteAnim* s = Anim(Frames(2, 10.0f));
  s->SetLayer(4);
  model->SetPosition(math::vector2(50.0f, 60.0f));
  model->GetWorldMatrix();
  // Placing waits for the draw.
  EXPECT_EQ(s->GetQuad().v[0].x, 0.0f);
  model->SetColor(0xFF808080u, 2);
  s->SetColor(0xFFFFFFFFu);
  gfx->queued.clear();
  s->Draw();
  ASSERT_EQ(gfx->queued.size(), 1u);
  EXPECT_EQ(gfx->queued[0].v[0].x, 50.5f);
  EXPECT_EQ(gfx->queued[0].v[3].y, 68.5f);
  // Each colour channel is multiplied and shifted: (0x80 x 0xFF) >> 8 = 0x7F. Full alpha stays
  // full.
  EXPECT_EQ(gfx->queued[0].v[0].color, 0xFF7F7F7Fu);
  EXPECT_FALSE(gfx->faded[0]);
  // A fadeable owner has its quads dimmed by the brightness.
  model->SetFadeable(true);
  s->Draw();
  EXPECT_TRUE(gfx->faded.back());
}

TEST_F(Sprites, AnAnimationWithoutImagesDrawsNothing) {
  AnimRecord none;
  none.fps = 10.0f;
  auto* s = static_cast<SpriteAnim*>(model->AddSprite(&SpriteAnim::Create));
  EXPECT_FALSE(s->Setup(none));
  // With no frames there is nothing to wrap the time by, so setting and advancing it must leave
  // the frame at -1 instead of dividing by a count of 0.
  s->SetTime(1.0f);
  s->Update();
  gfx->queued.clear();
  s->Draw();
  EXPECT_TRUE(gfx->queued.empty());
  EXPECT_EQ(s->GetCurrentFrame(), -1);

  auto* a = static_cast<SpriteAnimArray*>(model->AddSprite(&SpriteAnimArray::Create));
  std::uint32_t* lists[1] = {nullptr};
  AnimRecord withLists = Frames(2, 10.0f);
  withLists.frameLists = lists;
  // Images and a list table are both present, but the count of 0 decides: the null entry in the
  // table must not be read.
  withLists.frameCount = 0;
  a->Setup(withLists);
  a->SetTime(0.5f);
  a->Update();
  a->Draw();
  EXPECT_TRUE(gfx->queued.empty());
}

// Supplies three images whose position, width, texture origin and blend all depend on their index,
// so a quad shows which image it came from.
class SpriteArrays : public Sprites {
 protected:
  void SetUp() override {
    Sprites::SetUp();
    for (int i = 0; i < 3; ++i) tex[i] = MakeTexture(names[i], 32, 32);
    for (int i = 0; i < 3; ++i) {
      ImageRecord r = Image(names[i], 10 * i, 0, 4 + i, 4, i, 2 * i);
      r.blend = static_cast<std::uint32_t>(i);
      r.flipx = 1;  // flips apply to single frames, never to frame lists
      images.push_back(r);
    }
    // The first number of a list is how many entries follow, and the rest are image indices. The
    // second list has four entries of which two name an image; the third is a frame that shows
    // nothing.
    lists = {{2, 0, 2}, {4, 1, 0xFFFFFFFFu, 9, 1}, {0}};
    // These point into the inner vectors, so changing the lists later means collecting the
    // pointers again.
    for (auto& l : lists) listPointers.push_back(l.data());
    rec.images = images.data();
    rec.imageCount = 3;
    rec.frameLists = listPointers.data();
    rec.frameCount = static_cast<std::uint32_t>(lists.size());
    rec.fps = 10.0f;
  }
  const char* names[3] = {"a0.png", "a1.png", "a2.png"};
  std::uint32_t tex[3] = {};
  std::vector<std::vector<std::uint32_t>> lists;
  std::vector<std::uint32_t*> listPointers;
  AnimRecord rec;
};

TEST_F(SpriteArrays, AFrameShowsTheImagesItsListNamesAndSkipsTheRest) {
  auto* s = static_cast<SpriteAnimArray*>(model->AddSprite(&SpriteAnimArray::Create));
  ASSERT_TRUE(s->Setup(rec));
  EXPECT_EQ(s->GetFrameCount(), 3u);
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  ASSERT_EQ(s->GetQuadCount(), 2u);
  EXPECT_EQ(s->GetQuads()[0].texture, tex[0]);
  EXPECT_EQ(s->GetQuads()[1].texture, tex[2]);
  EXPECT_EQ(s->GetQuads()[1].blend, 2u);
  EXPECT_EQ(s->GetRects()[1].min, math::vector2(20.0f, 0.0f));
  EXPECT_EQ(s->GetRects()[1].max, math::vector2(26.0f, 4.0f));
  // Image 2 at (2, 4) of its 32-pixel texture, 6 x 4, not mirrored.
  EXPECT_EQ(UVs(s->GetQuads()[1]),
            (std::vector<float>{2 / 32.0f, 4 / 32.0f, 8 / 32.0f, 4 / 32.0f, 2 / 32.0f, 8 / 32.0f,
                                8 / 32.0f, 8 / 32.0f}));
  // -1 and 9 name no image.
  s->SetFrame(1);
  ASSERT_EQ(s->GetQuadCount(), 2u);
  EXPECT_EQ(s->GetQuads()[0].texture, tex[1]);
  EXPECT_EQ(s->GetQuads()[1].texture, tex[1]);
  s->SetFrame(2);
  EXPECT_EQ(s->GetQuadCount(), 0u);
  s->SetFrame(3);
  // The empty frame 2 was a valid choice and stays current; index 3 is past the end and is
  // ignored.
  EXPECT_EQ(s->GetCurrentFrame(), 2);

  // Back to a frame with quads, since the empty one would queue nothing.
  s->SetFrame(0);
  model->SetPosition(math::vector2(100.0f, 0.0f));
  model->GetWorldMatrix();
  gfx->queued.clear();
  s->Draw();
  ASSERT_EQ(gfx->queued.size(), 2u);
  EXPECT_EQ(gfx->queued[1].v[0].x, 120.5f);
  EXPECT_EQ(gfx->queued[1].texture, tex[2]);
  // The time walks the lists.
  s->SetTime(0.15f);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
}

TEST_F(SpriteArrays, FrameChangesTakeNoNewTextureReferences) {
  auto* s = static_cast<SpriteAnimArray*>(model->AddSprite(&SpriteAnimArray::Create));
  s->Setup(rec);
  const int held[3] = {gfx->Refs(tex[0]), gfx->Refs(tex[1]), gfx->Refs(tex[2])};
  // One reference per image, not per mention: image 1 is named twice by the second list and is
  // still held once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(held[i], 2) << i;  // the test's and the frame's
  for (int k = 0; k < 50; ++k) s->SetFrame(static_cast<std::uint32_t>(k % 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gfx->Refs(tex[i]), held[i]) << i;
  delete model;
  model = nullptr;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gfx->Refs(tex[i]), 1) << i;
  // The reference left on each texture is the test's own, which is not counted as a find, so finds
  // and releases must balance exactly.
  EXPECT_EQ(gfx->finds, gfx->releases);
}

TEST_F(SpriteArrays, MoreFrameListsThanImagesAreReleasedByTheImages) {
  // Seven frames all show the single image. Releasing once per frame instead of once per image
  // would give back six references too many.
  lists.assign(7, {1, 0});
  listPointers.clear();
  for (auto& l : lists) listPointers.push_back(l.data());
  rec.frameLists = listPointers.data();
  rec.frameCount = 7;
  rec.imageCount = 1;
  auto* s = static_cast<SpriteAnimArray*>(model->AddSprite(&SpriteAnimArray::Create));
  s->Setup(rec);
  EXPECT_EQ(s->GetFrameCount(), 7u);
  // 0.65 / 0.1 is cut to 6, the last of the seven lists, far beyond the image count of 1.
  s->SetTime(0.65f);
  EXPECT_EQ(s->GetCurrentFrame(), 6);
  delete model;
  model = nullptr;
  EXPECT_EQ(gfx->Refs(tex[0]), 1);
  EXPECT_EQ(gfx->finds, gfx->releases);
}

}  // namespace
