// The renderer on the GL device, headless: what its flush puts in the back
// buffer (read back before the frame is presented) for quads on whole and
// snapped coordinates, textures, every blend mode, faded quads and lines,
// and what a switch to full screen keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/render/GfxFixture.h"

using gfxtest::SpriteNode;
using gfxtest::TestSprite;

namespace {

// Draws small scenes through the renderer on a real device and checks the back buffer pixel by
// pixel. A test first calls Open to start the device, then adds sprites or lines, then calls Draw,
// which clears, walks the scene and flushes without presenting. Pixel and ReadBackBuffer must run
// after that and before a present, while the back buffer still holds the frame. For blend modes
// the expected colour is computed on the CPU by Blend and Factor, and NearRgb allows for rounding
// on the device.
int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Compares blue, green and red but not alpha; a difference equal to slack still passes.
bool NearRgb(std::uint32_t a, std::uint32_t b, int slack) {
  for (int s : {0, 8, 16})
    if (std::abs(Channel(a, s) - Channel(b, s)) > slack) return false;
  return true;
}

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

class GfxGl : public gfxtest::GfxFixture {
 protected:
  void Open(int w, int h) {
    Prepare(w, h, false);
    // A failed ASSERT inside Prepare returns from Prepare alone, so it has to be noticed here
    // before the device is started.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Start(w, h));
    width = w;
    height = h;
  }
  // The drawing part of a frame: clear, walk, flush; the back buffer is
  // then read before anything presents it.
  void Draw(std::uint32_t background) {
    // A rectangle count of 0 clears the whole target, and depth goes to 1.0, the far end, so
    // nothing from an earlier Draw carries over into the next case.
    ASSERT_EQ(gfx->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background,
                                      1.0f, 0),
              D3D_OK);
    gfx->GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    gfx->TraverseScene();
    gfx->Flush();
  }
  // Reads one pixel per call. A failed read gives 0xDEADBEEF, whose colour part matches no colour
  // expected in these tests, so it shows up as a mismatch rather than as black.
  std::uint32_t Pixel(int x, int y) {
    const auto p = d3dtest::ReadBackBuffer(x, y, 1, 1);
    return p.empty() ? 0xDEADBEEFu : p[0];
  }
  int width = 0, height = 0;
};

// Direct3D 8 puts pixel centres on whole coordinates. A quad from 0 to 1 holds the centre at 0,
// while the one at 1 lies on its right or bottom edge and is left out by the top-left fill rule.
// The whole buffer is checked so that a stray neighbour fails too.
TEST_F(GfxGl, AWhiteQuadFromTheOriginToOneOneLightsExactlyPixelZeroZero) {
  Open(64, 48);
  AddNode()->Add("dot", 0).Place(0, 0, 1, 1, 0xFFFFFFFFu);
  Draw(0xFF000000u);
  const auto all = d3dtest::ReadBackBuffer(0, 0, 64, 48);
  ASSERT_EQ(all.size(), 64u * 48u);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(all[y * 64 + x] & 0xFFFFFFu, (x == 0 && y == 0) ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST_F(GfxGl, ATextureDrawnOneToOneAtASnappedPlaceReadsBackTexelForTexel) {
  Open(64, 48);
  const std::uint32_t t = gfx->CreateTexture(4, 4, 0);
  ASSERT_NE(t, kNoTexture);
  int pitch = 0;
  std::uint32_t* px = gfx->LockTexture(t, pitch);
  ASSERT_NE(px, nullptr);
  std::vector<std::uint32_t> texels(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Red encodes the column and green the row, so a shifted, flipped or filtered texel cannot
      // pass for another. For x = 1, y = 2 the channels are 80, 150 and 120, giving 0xFF509678;
      // the largest value is 210, so no channel spills into the next.
      texels[y * 4 + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 60 + 20) << 16) |
                          static_cast<std::uint32_t>((y * 60 + 30) << 8) |
                          static_cast<std::uint32_t>(x * 20 + y * 50);
      // The pitch is in bytes and may exceed 4 texels, so rows are stepped by pitch / 4 and not by
      // the width.
      px[y * (pitch / 4) + x] = texels[y * 4 + x];
    }
  gfx->UnlockTexture(t);
  // A sprite snapped to (10, 10): its corners sit at 10.5, so it covers
  // pixels 11 to 14, one texel each.
  AddNode()->Add("tex", 0).Place(10.5f, 10.5f, 14.5f, 14.5f).Texture(t);
  Draw(0xFF000000u);
  // The block starts one pixel before the sprite and ends one after it, so the rim at 10 and 15
  // must stay black.
  const auto block = d3dtest::ReadBackBuffer(10, 10, 6, 6);
  ASSERT_EQ(block.size(), 36u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
      const std::uint32_t want = inside ? texels[(y - 1) * 4 + (x - 1)] & 0xFFFFFFu : 0u;
      EXPECT_EQ(block[y * 6 + x] & 0xFFFFFFu, want) << x << "," << y;
    }
}

// Direct3D's blend, computed: source x source factor + destination x
// destination factor, per channel, clamped.
float Factor(DWORD f, float s, float sa, float d) {
  switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 1;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 1 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 1 - sa;
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return 1 - d;
    // A factor not listed above gives -1, outside the 0 to 1 range of the others.
    default: return -1;
  }
}

// Works in 0 to 1 floats and rounds at the end. For 0x80C08040 over 0xFF305070 with source alpha
// and its inverse, red is 192 x 128/255 + 48 x 127/255 = 120.3, so 120. With both factors one,
// green 0xE0 over 0x50 sums to 304 and clamps to 255. The result's alpha stays 0, which NearRgb
// ignores.
std::uint32_t Blend(std::uint32_t src, std::uint32_t dst, DWORD sf, DWORD df) {
  const float sa = Channel(src, 24) / 255.0f;
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const float s = Channel(src, shift) / 255.0f, d = Channel(dst, shift) / 255.0f;
    const float v = std::clamp(s * Factor(sf, s, sa, d) + d * Factor(df, s, sa, d), 0.0f, 1.0f);
    out |= static_cast<std::uint32_t>(std::lround(v * 255)) << shift;
  }
  return out;
}

// Pairs a blend value as given to the sprite with the Direct3D factors it is expected to act as.
struct GlBlendCase {
  std::uint32_t blend;
  DWORD source, destination;
};

TEST_F(GfxGl, EveryBlendModeOverAKnownBackground) {
  Open(64, 48);
  const std::uint32_t background = 0xFF305070u;
  // Half-transparent, opaque and nearly transparent colours, so a mode that wrongly uses or
  // ignores source alpha gives a visibly different result.
  const std::uint32_t colours[] = {0x80C08040u, 0xFF20E0A0u, 0x10FFFFFFu};
  const GlBlendCase cases[] = {
      {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {1, D3DBLEND_ONE, D3DBLEND_ONE},
      {2, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},
      {3, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
      {4, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
      {6, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {7, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
      {MakeCommonBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA), D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA},  // COMMON_05_06
      {MakeCommonBlend(D3DBLEND_DESTCOLOR, D3DBLEND_ZERO), D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
      {MakeCommonBlend(D3DBLEND_ONE, D3DBLEND_INVDESTCOLOR), D3DBLEND_ONE, D3DBLEND_INVDESTCOLOR},
      // Alpha test with a reference of 255 passes everything, drawn opaque.
      {MakeAlphaRefBlend(0xFF), D3DBLEND_ONE, D3DBLEND_ZERO},
  };
  // One sprite serves every case: Place and Blend overwrite its colour and mode, and Draw clears
  // the previous result.
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("q", 0);
  for (const GlBlendCase& k : cases)
    for (std::uint32_t colour : colours) {
      SCOPED_TRACE(Hex(k.blend) + " colour " + Hex(colour));
      s.Place(0, 0, 16, 16, colour).Blend(k.blend);
      Draw(background);
      const std::uint32_t want = Blend(colour, background, k.source, k.destination);
      const std::uint32_t got = Pixel(8, 8);
      // A slack of 2 covers the difference between the device's rounding and lround; the untouched
      // background below gets none.
      EXPECT_TRUE(NearRgb(got, want, 2)) << "got " << Hex(got) << " want " << Hex(want);
      // Outside the quad the background stays.
      EXPECT_TRUE(NearRgb(Pixel(20, 8), background, 0));
    }
}

// The test keeps a pixel when its alpha is less than or equal to the reference, so with 0x90 the
// alphas 0x8F and 0x90 are drawn and 0x91 is dropped, leaving the background.
TEST_F(GfxGl, AlphaTestPassesUpToTheReference) {
  Open(64, 48);
  const std::uint32_t background = 0xFF102030u;
  SpriteNode* node = AddNode();
  TestSprite& s = node->Add("q", 0);
  struct {
    std::uint32_t alpha;
    bool drawn;
  } cases[] = {{0x00, true}, {0x80, true}, {0x8F, true}, {0x90, true}, {0x91, false}, {0xFF, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(Hex(k.alpha));
    const std::uint32_t colour = (k.alpha << 24) | 0x00E0C0A0u;
    s.Place(0, 0, 16, 16, colour).Blend(MakeAlphaRefBlend(0x90));
    Draw(background);
    // Drawn with no blending: the colour whatever its alpha.
    EXPECT_TRUE(NearRgb(Pixel(8, 8), k.drawn ? colour : background, 1)) << Hex(Pixel(8, 8));
  }
}

TEST_F(GfxGl, FadedAndSortedQuads) {
  Open(64, 48);
  gfx->SetBrightnessMin();
  SpriteNode* faded = AddNode("faded", true);
  faded->Add("f", 0).Place(0, 0, 8, 8, 0xFF808080u);
  // Higher keys cover lower ones.
  SpriteNode* plain = AddNode("plain");
  // Both quads cover the same rectangle and the higher key is added first. Painting in order of
  // adding would leave red on top; sorting by key leaves green.
  plain->Add("top", 9).Place(20, 0, 30, 10, 0xFF00FF00u);
  plain->Add("under", 3).Place(20, 0, 30, 10, 0xFFFF0000u);
  Draw(0xFF000000u);
  // The faded node's grey 0x80 must come out as 0x3B, while the plain node's green below keeps its
  // full value.
  EXPECT_TRUE(NearRgb(Pixel(4, 4), 0x3B3B3Bu, 1)) << Hex(Pixel(4, 4));
  EXPECT_TRUE(NearRgb(Pixel(25, 5), 0x00FF00u, 0)) << Hex(Pixel(25, 5));
}

TEST_F(GfxGl, LinesAreDrawnInPixels) {
  Open(64, 48);
  // The line is handed over before Draw and shows up once the flush has run.
  gfx->AddLine(math::vector2(2.0f, 10.5f), math::vector2(40.0f, 10.5f), 0xFFFFFF00u);
  Draw(0xFF000000u);
  int lit = 0;
  for (int x = 0; x < 64; ++x) {
    if ((Pixel(x, 10) & 0xFFFFFFu) == 0xFFFF00u) ++lit;
    EXPECT_EQ(Pixel(x, 8) & 0xFFFFFFu, 0u) << x;
    EXPECT_EQ(Pixel(x, 12) & 0xFFFFFFu, 0u) << x;
  }
  // The line spans 38 units, but whether its end pixels light depends on rasterisation, so a small
  // range is accepted. Rows 8 and 12 must be black, which bounds its thickness.
  EXPECT_GE(lit, 36);
  EXPECT_LE(lit, 39);
  EXPECT_EQ(Pixel(20, 10) & 0xFFFFFFu, 0xFFFF00u);
}

// Unlike Draw, Render goes through the whole frame. Two calls must give exactly one update and one
// draw each, and leave the device in no need of a reset.
TEST_F(GfxGl, AWholeFrameOnGlPresents) {
  Open(64, 48);
  TestSprite& s = AddNode()->Add("s", 0).Place(0, 0, 4, 4);
  gfx->Render();
  gfx->Render();
  EXPECT_EQ(s.draws, 2);
  EXPECT_EQ(s.updates, 2);
  EXPECT_FALSE(gfx->NeedsReset());
}

TEST_F(GfxGl, FullScreenAndBackKeepTheTextures) {
  // Headless, the one full-screen mode is the desktop's.
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  // This object serves only to ask for the desktop size, and is released before the fixture starts
  // the renderer.
  d3d->Release();
  const int w = static_cast<int>(desktop.Width), h = static_cast<int>(desktop.Height);
  Open(w, h);
  EXPECT_FALSE(Logged("Can't find appropriate full screen video mode")) << Log();

  const std::uint32_t t = gfx->CreateTexture(2, 2, 0);
  int pitch = 0;
  std::uint32_t* px = gfx->LockTexture(t, pitch);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) px[i * (pitch / 4) + j] = 0xFF40A0E0u;
  gfx->UnlockTexture(t);
  AddNode()->Add("tex", 0).Place(0.5f, 0.5f, 2.5f, 2.5f).Texture(t);

  // The texture is filled once, before the loop, so finding its colour after each switch proves
  // that the contents came through both changes. Pixels (1, 1) and (2, 2) are opposite corners of
  // the 2 x 2 sprite.
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    gfx->SetFullscreen(full);
    EXPECT_EQ(gfx->IsWindowed(), !full);
    EXPECT_FALSE(gfx->NeedsReset());
    Draw(0xFF000000u);
    EXPECT_TRUE(NearRgb(Pixel(1, 1), 0x40A0E0u, 0)) << Hex(Pixel(1, 1));
    EXPECT_TRUE(NearRgb(Pixel(2, 2), 0x40A0E0u, 0)) << Hex(Pixel(2, 2));
    // Presenting comes last, since the pixels above are read from the back buffer.
    gfx->GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace
