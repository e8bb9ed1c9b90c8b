// The Direct3D 8 layer on its GL back end, headless: what reaches the back
// buffer for the renderer's quads, textures, blend states, lines and clears,
// and what survives a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/FramePacer.h"
#include "platform/TestHooks.h"
#include "tests/platform/D3DFixture.h"

using d3dfix::DeviceFixture;
using d3dfix::QuadVertex;

namespace {

// googletest builds a new D3DGl for each test, and SetUp opens a device of its own, so a test may
// leave render states changed without touching the next one. The usual path through a test is
// ClearTo, a draw through f, then Pixel or d3dtest::ReadBackBuffer to see what reached the back
// buffer.
class D3DGl : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so the tests can use f.device
  // without checking it.
  void SetUp() override { ASSERT_TRUE(f.OpenGl(64, 48)); }
  // This returns a value, so it cannot use the ASSERT macros. A failed read shows up as a marker
  // colour instead: masked to 24 bits it is 0xADBEEF, which no exact comparison here expects.
  DWORD Pixel(int x, int y) {
    const auto p = d3dtest::ReadBackBuffer(x, y, 1, 1);
    return p.empty() ? 0xDEADBEEFu : p[0];
  }
  // Clears colour and depth together, with depth going to the far plane at 1.0, so a draw at depth
  // 0.5 is nearer than anything left behind. A failed ASSERT_EQ leaves only this helper; the
  // calling test goes on.
  void ClearTo(DWORD argb) {
    ASSERT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, argb, 1.0f, 0),
              D3D_OK);
  }
  DeviceFixture f;
};

// Always eight digits with leading zeros, so a failure message lines up with the ARGB constants in
// the tests. Eight digits and the terminator fit well within the 16 bytes.
std::string Hex(DWORD v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

}  // namespace

TEST_F(D3DGl, WhiteQuadAtTheOriginLightsExactlyTheTopLeftPixel) {
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 1, 1, 0xFFFFFFFF), D3D_OK);
  // The whole buffer is read, not just one pixel, so that a quad shifted or grown by a pixel in
  // any direction fails. Rows come top first, 64 pixels each, hence the index y * 64 + x.
  const auto all = d3dtest::ReadBackBuffer(0, 0, 64, 48);
  ASSERT_EQ(all.size(), 64u * 48u);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const DWORD want = (x == 0 && y == 0) ? 0xFFFFFF : 0x000000;
      ASSERT_EQ(all[y * 64 + x] & 0xFFFFFF, want) << x << "," << y;
    }
}

TEST_F(D3DGl, QuadOverTheWholeBackBufferCoversEveryPixelAndNoMore) {
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 64, 48, 0xFF20C040), D3D_OK);
  const auto all = d3dtest::ReadBackBuffer(0, 0, 64, 48);
  ASSERT_EQ(all.size(), 64u * 48u);
  for (DWORD p : all) ASSERT_EQ(p & 0xFFFFFF, 0x20C040u);
  // A quad one pixel short on each side leaves the last row and column.
  ClearTo(0xFF000000);
  // Right and bottom edges are exclusive: a quad ending at x = 63 fills columns 0 to 62, and one
  // ending at y = 47 fills rows 0 to 46. The three reads below sit on both sides of that corner.
  ASSERT_EQ(f.Quad(0, 0, 63, 47, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(Pixel(62, 46) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(63, 46) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(62, 47) & 0xFFFFFF, 0u);
}

TEST_F(D3DGl, VertexColoursKeepTheirChannels) {
  // ARGB words: a swap of red and blue would show at once.
  const DWORD colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456};
  for (DWORD c : colours) {
    ClearTo(0xFF000000);
    ASSERT_EQ(f.Quad(0, 0, 8, 8, c), D3D_OK);
    EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, c & 0xFFFFFF) << Hex(c);
  }
}

TEST_F(D3DGl, SnappedTextureMapsTexelToPixel) {
  std::vector<DWORD> texels(16);
  // Red depends on x (10, 80, 150, 220), green on y (20, 90, 160, 230) and blue on both (at most
  // 168), so no channel overflows its byte and all 16 texels differ. Texel (2, 1), for example, is
  // 0xFF965A48. A swapped axis or a shift by one texel therefore changes the result.
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x)
      texels[y * 4 + x] = 0xFF000000u | ((x * 70 + 10) << 16) | ((y * 70 + 20) << 8) | (x * 16 + y * 40);
  IDirect3DTexture8* t = f.MakeTexture(4, 4, texels);
  ASSERT_NE(t, nullptr);
  // A sprite at (10, 10): its corners truncated, then moved by half a pixel.
  ClearTo(0xFF000000);
  // Pixel centres lie at whole coordinates, so the span 10.5 to 14.5 covers pixels 11 to 14. Pixel
  // 11 is half a unit into the quad and so samples the very centre of texel 0, where filtering
  // cannot mix in a neighbour.
  ASSERT_EQ(f.Quad(10.5f, 10.5f, 14.5f, 14.5f, 0xFFFFFFFF, t), D3D_OK);
  // The block is one pixel larger than the sprite on every side; block position (1, 1) is screen
  // pixel (11, 11). The border must stay black.
  const auto block = d3dtest::ReadBackBuffer(10, 10, 6, 6);
  ASSERT_EQ(block.size(), 36u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
      const DWORD want = inside ? texels[(y - 1) * 4 + (x - 1)] & 0xFFFFFF : 0;
      // Comparing the hex strings rather than the numbers makes a failure print readable colours.
      EXPECT_EQ(Hex(block[y * 6 + x] & 0xFFFFFF), Hex(want)) << x << "," << y;
    }
  // The count reaches 0 only if the draw left no reference to the texture behind.
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(D3DGl, TextureModulatesTheVertexColour) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0xFFFF8040});
  ASSERT_NE(t, nullptr);
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 8, 8, 0xFF808080, t), D3D_OK);
  // Per channel the product is a * b / 255: 0xFF x 0x80 gives 0x80, 0x80 x 0x80 gives 0x40 and
  // 0x40 x 0x80 gives 0x20. Near is used because the products do not come out whole.
  EXPECT_TRUE(d3dfix::Near(Pixel(4, 4), 0x804020)) << Hex(Pixel(4, 4));
  t->Release();
}

namespace {

// Direct3D's blend of a source over a destination pixel, per channel.
double Factor(DWORD f, const double s[4], const double d[4], int ch) {
  // Indexes 0 to 2 are red, green and blue and 3 is alpha, all scaled to 0..1. The colour factors
  // differ by channel, while the alpha factors give the same weight to all three.
  switch (f) {
    case D3DBLEND_ZERO:
      return 0;
    case D3DBLEND_ONE:
      return 1;
    case D3DBLEND_SRCCOLOR:
      return s[ch];
    case D3DBLEND_INVSRCCOLOR:
      return 1 - s[ch];
    case D3DBLEND_SRCALPHA:
      return s[3];
    case D3DBLEND_INVSRCALPHA:
      return 1 - s[3];
    case D3DBLEND_DESTALPHA:
      return d[3];
    case D3DBLEND_INVDESTALPHA:
      return 1 - d[3];
    case D3DBLEND_DESTCOLOR:
      return d[ch];
    case D3DBLEND_INVDESTCOLOR:
      return 1 - d[ch];
  }
  // A factor missing from the switch fails the test without stopping it, so a new table row needs
  // its factor handled above.
  ADD_FAILURE() << "factor " << f;
  return 0;
}

// Works out in floating point the pixel the back buffer should hold, apart from the layer under
// test. Example: 0x80FF0000 over 0xFF0000FF with SRCALPHA and INVSRCALPHA weighs the source by
// 128/255, so red is 0x80, blue is 0x7F and the result is 0x80007F.
DWORD Blend(DWORD src, DWORD dst, DWORD fs, DWORD fd) {
  double s[4], d[4];
  for (int ch = 0; ch < 3; ++ch) {
    // The shift 16 - 8 * ch walks 16, 8, 0, which picks red, green and blue out of an ARGB word.
    s[ch] = d3dfix::Channel(src, 16 - 8 * ch) / 255.0;
    d[ch] = d3dfix::Channel(dst, 16 - 8 * ch) / 255.0;
  }
  s[3] = d3dfix::Channel(src, 24) / 255.0;
  // With this, DESTALPHA weighs like ONE and INVDESTALPHA like ZERO, so the "8 destalpha" row
  // expects the plain source colour 0x336699.
  d[3] = 1.0;  // the back buffer has no alpha of its own
  DWORD out = 0;
  for (int ch = 0; ch < 3; ++ch) {
    const double v = s[ch] * Factor(fs, s, d, ch) + d[ch] * Factor(fd, s, d, ch);
    // The clamp gives the saturation of additive blending: 0xC0 + 0x80 would be 0x140 and ends as
    // 0xFF. It must come before the conversion, or the extra bit would spill into the next
    // channel.
    const DWORD b = static_cast<DWORD>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    out |= b << (16 - 8 * ch);
  }
  return out;
}

// One row of the blend table: the states to set, the quad to draw and what lies beneath it. The
// expected pixel is not stored but computed from these fields, so a new row needs no worked
// result.
struct BlendCase {
  const char* name;
  DWORD src, dst;      // blend factors
  bool test;           // alpha test on, passing at alpha <= ref
  // Compared with the quad's alpha byte, 0 to 255, and read only when test is true.
  DWORD ref;
  // The top byte serves twice: as the source alpha of the blend and as the value the alpha test
  // looks at.
  DWORD colour;        // of the quad
  DWORD background;
};

// The blend table: modes 0 to 7, mode 5 at its edges, mode 8 with the
// factors its high bytes carry.
const BlendCase kBlendCases[] = {
    {"0 alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0, 0x80FF0000, 0xFF0000FF},
    {"1 additive", D3DBLEND_ONE, D3DBLEND_ONE, false, 0, 0xFF404040, 0xFF203040},
    {"1 saturates", D3DBLEND_ONE, D3DBLEND_ONE, false, 0, 0xFFC0C0C0, 0xFF808080},
    {"2 one/invsrccolour", D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, false, 0, 0xFF604020, 0xFF80C0FF},
    {"3 srccolour/invsrccolour", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, false, 0, 0xFF806040,
     0xFF4080C0},
    {"4 zero/invsrccolour", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, false, 0, 0xFF804020,
     0xFFFFFFFF},
    {"5 alpha = ref passes", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x40, 0x40A0B0C0, 0xFF102030},
    {"5 alpha < ref passes", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x40, 0x3FA0B0C0, 0xFF102030},
    {"5 alpha > ref fails", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x40, 0x41A0B0C0, 0xFF102030},
    {"5 ref 0, alpha 0 passes", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x00, 0x00A0B0C0, 0xFF102030},
    {"5 ref 0, alpha 1 fails", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x00, 0x01A0B0C0, 0xFF102030},
    {"5 ref 255, alpha 255 passes", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0xFF, 0xFFA0B0C0,
     0xFF102030},
    {"6 alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0, 0x40FFFFFF, 0xFF000000},
    {"7 additive alpha", D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0, 0x80FF8040, 0xFF102030},
    {"8 0x06050008", D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, false, 0, 0xC0FF0000, 0xFF0000FF},
    {"8 COMMON_05_06", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0, 0xC0FF0000, 0xFF0000FF},
    {"8 multiply", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, false, 0, 0xFF808080, 0xFF4080FF},
    {"8 invdestcolour", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, false, 0, 0xFFFFFFFF, 0xFF4080C0},
    {"8 destalpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, false, 0, 0xFF336699, 0xFF000000},
};

}  // namespace

TEST_F(D3DGl, EveryBlendModeGivesTheExpectedPixel) {
  for (const BlendCase& c : kBlendCases) {
    ClearTo(c.background);
    // One device runs through all rows and keeps its states, so blending, both factors and the
    // alpha test switch are set again each time. The reference and function matter only while the
    // test is on, so rows without it leave them alone.
    f.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    f.device->SetRenderState(D3DRS_SRCBLEND, c.src);
    f.device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    f.device->SetRenderState(D3DRS_ALPHATESTENABLE, c.test);
    if (c.test) {
      f.device->SetRenderState(D3DRS_ALPHAREF, c.ref);
      f.device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
    }
    ASSERT_EQ(f.Quad(2, 2, 10, 10, c.colour), D3D_OK);
    // The same comparison as D3DCMP_LESSEQUAL above; the two must change together.
    const bool passes = !c.test || (c.colour >> 24) <= c.ref;
    // A pixel that fails the alpha test is dropped before blending, so the background remains.
    // Worked row "7 additive alpha": 0x80FF8040 over 0x102030 weighs the source by 128/255 and
    // adds it, giving 0x906050.
    const DWORD want = passes ? Blend(c.colour, c.background, c.src, c.dst) : c.background & 0xFFFFFF;
    const DWORD got = Pixel(5, 5);
    EXPECT_TRUE(d3dfix::Near(got, want)) << c.name << ": got " << Hex(got) << ", want " << Hex(want);
    // Outside the quad the background stays.
    EXPECT_EQ(Pixel(12, 12) & 0xFFFFFF, c.background & 0xFFFFFF) << c.name;
  }
}

TEST_F(D3DGl, CullingFollowsTheWindingOnScreen) {
  // The quads' triangles run clockwise on screen (y downwards).
  struct {
    // The mode names the winding that is thrown away, so CCW keeps these clockwise quads and CW
    // removes them. GL's window has y running upwards, and a layer that missed that turn would
    // swap the last two rows.
    DWORD mode;
    bool drawn;
  } cases[] = {{D3DCULL_NONE, true}, {D3DCULL_CCW, true}, {D3DCULL_CW, false}};
  for (auto c : cases) {
    ClearTo(0xFF000000);
    f.device->SetRenderState(D3DRS_CULLMODE, c.mode);
    ASSERT_EQ(f.Quad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ((Pixel(4, 4) & 0xFFFFFF) != 0, c.drawn) << c.mode;
  }
}

TEST_F(D3DGl, PreTransformedLinesLandOnTheirPixels) {
  ClearTo(0xFF000000);
  // A horizontal and a vertical line, drawn after a transformed quad so the
  // pixel projection must replace the quad's transforms.
  ASSERT_EQ(f.Quad(40, 30, 41, 31, 0xFF00FF00), D3D_OK);
  // Each pair of vertices is one line, given directly in pixels: x, y, z, rhw and colour.
  ASSERT_EQ(f.Lines({{2, 5, 0, 1, 0xFFFF0000}, {12, 5, 0, 1, 0xFFFF0000},
                     {20, 10, 0, 1, 0xFF0000FF}, {20, 20, 0, 1, 0xFF0000FF}}),
            D3D_OK);
  // The loop stays inside the ends at 2 and 12, so the test does not depend on whether an end
  // pixel is lit. The reads above and below the line show that it is one pixel thick.
  for (int x = 3; x < 11; ++x) EXPECT_EQ(Pixel(x, 5) & 0xFFFFFF, 0xFF0000u) << x;
  EXPECT_EQ(Pixel(7, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(7, 6) & 0xFFFFFF, 0u);
  for (int y = 11; y < 19; ++y) EXPECT_EQ(Pixel(20, y) & 0xFFFFFF, 0x0000FFu) << y;
  EXPECT_EQ(Pixel(19, 15) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(21, 15) & 0xFFFFFF, 0u);
  // The earlier quad must still be there: the lines change the projection, not what is already
  // drawn.
  EXPECT_EQ(Pixel(40, 30) & 0xFFFFFF, 0x00FF00u);
  // No primitives at all is fine.
  EXPECT_EQ(f.Lines({}), D3D_OK);
}

TEST_F(D3DGl, LockRectReturnsTheContentsAndUploadsThePartChanged) {
  std::vector<DWORD> texels(16, 0xFF000000);
  IDirect3DTexture8* t = f.MakeTexture(4, 4, texels);
  ASSERT_NE(t, nullptr);
  // Change the bottom-right 2 x 2 only.
  RECT r{2, 2, 4, 4};
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
  // The pitch is that of the whole level, 4 texels of 4 bytes, even though only two columns are
  // locked. pBits points at texel (2, 2), so the loop below counts from the corner of the
  // rectangle.
  EXPECT_EQ(lr.Pitch, 16);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
          0xFF000000u | (0x40u * (x + 1)) << 16 | (0x40u * (y + 1));
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  // The whole level reads back as written.
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Indexes now count from the level's own corner: y * 4 + x. Red was written from x and blue from
  // y, so texel (2, 2) holds 0x400040 and (3, 3) holds 0x800080, while texel (0, 0) keeps its
  // first value.
  const auto* px = static_cast<const DWORD*>(lr.pBits);
  EXPECT_EQ(px[0], 0xFF000000u);
  EXPECT_EQ(px[2 * 4 + 2], 0xFF400040u);
  EXPECT_EQ(px[3 * 4 + 3], 0xFF800080u);
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  // And GL drew what memory holds.
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0.5f, 0.5f, 4.5f, 4.5f, 0xFFFFFFFF, t), D3D_OK);
  // The half-pixel offset puts texel (x, y) on pixel (x + 1, y + 1), so pixel (3, 3) shows texel
  // (2, 2). Pixel (4, 3) shows texel (3, 2), whose red and blue differ and so reveal a swap of
  // rows and columns.
  EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(3, 3) & 0xFFFFFF, 0x400040u);
  EXPECT_EQ(Pixel(4, 3) & 0xFFFFFF, 0x800040u);
  EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0x800080u);
  t->Release();
}

TEST_F(D3DGl, ClearResetsDepthEvenWithDepthWritesOff) {
  // A near quad writes depth 0.5; a later quad at the same depth passes only
  // where the depth buffer was cleared back to 1.
  ClearTo(0xFF000000);
  f.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  f.device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // LESS refuses equal depth. The first quad passes, as 0.5 < 1, and stores 0.5; the second then
  // fails, as 0.5 < 0.5 is false.
  f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  ASSERT_EQ(f.Quad(0, 0, 16, 16, 0xFF0000FF), D3D_OK);
  ASSERT_EQ(f.Quad(0, 0, 16, 16, 0xFFFF0000), D3D_OK);
  EXPECT_EQ(Pixel(8, 8) & 0xFFFFFF, 0x0000FFu);  // refused: not nearer
  // GL's own clear obeys the depth write mask, while Direct3D's Clear does not. If the mask held
  // the clear back, the buffer would still hold 0.5 and the red quad below would be refused.
  f.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 16, 16, 0xFFFF0000), D3D_OK);
  EXPECT_EQ(Pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(D3DGl, ADepthClearHoldsForEveryLaterDrawThatTestsDepth) {
  // The quads lie at depth 0.5. Each case clears, maybe presents, then
  // draws a quad over (0, 0)-(16, 16) that tests depth without writing it.
  auto clear = [&](DWORD count, const D3DRECT* rects, DWORD flags, float z) {
    // The colour is fixed at black, so a pixel the quad did not reach reads as 0. It has no effect
    // when flags lacks D3DCLEAR_TARGET.
    ASSERT_EQ(f.device->Clear(count, rects, flags, 0xFF000000, z, 0), D3D_OK);
  };
  auto present = [&] { ASSERT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); };
  const D3DRECT topLeft = {0, 0, 8, 8};
  struct Case {
    const char* what;
    // Runs with depth testing on and depth writes off, and may change the depth function, which
    // the loop sets afterwards.
    std::function<void()> before;
    DWORD func;
    bool inside, outside;  // drawn at (4, 4) and at (12, 12)
  } cases[] = {
      {"cleared to the near plane, nothing passes less-or-equal",
       [&] { clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0.0f); }, D3DCMP_LESSEQUAL,
       false, false},
      {"cleared to the far plane, everything passes less-or-equal",
       [&] { clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 1.0f); }, D3DCMP_LESSEQUAL,
       true, true},
      {"cleared to the far plane, nothing passes greater",
       [&] { clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 1.0f); }, D3DCMP_GREATER,
       false, false},
      {"rectangles cleared over a whole clear",
       [&] {
         // Depth becomes 0 everywhere and then 1 in the top-left 8 x 8. The quad at 0.5 passes at
         // (4, 4), where 0.5 <= 1, and fails at (12, 12), where 0.5 <= 0 is false.
         clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0.0f);
         clear(1, &topLeft, D3DCLEAR_ZBUFFER, 1.0f);
       },
       D3DCMP_LESSEQUAL, true, false},
      {"a clear of a frame that never tested depth holds in the next",
       [&] {
         // Depth 0.5 written everywhere, then cleared in a frame without
         // depth tests, presented, and the next frame clears only colour.
         clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 1.0f);
         f.device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         // ALWAYS with writes on stamps 0.5 over the whole buffer, whatever was there. That is the
         // stale value the later clear has to remove.
         f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
         ASSERT_EQ(f.Quad(0, 0, 64, 48, 0xFF0000FF), D3D_OK);
         f.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 1.0f);
         // From here to the present no draw tests depth, so a clear put off until a depth test
         // needs it would have to be carried into the next frame.
         f.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         ASSERT_EQ(f.Quad(40, 40, 44, 44, 0xFF00FF00), D3D_OK);
         f.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         present();
         // Colour only, so the depth of 1 must come from the clear before the present. If 0.5 had
         // survived, LESS would refuse the quad at both points.
         clear(0, nullptr, D3DCLEAR_TARGET, 1.0f);
       },
       D3DCMP_LESS, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    f.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    c.before();
    // Must follow before(), because the last case leaves the function at ALWAYS.
    f.device->SetRenderState(D3DRS_ZFUNC, c.func);
    ASSERT_EQ(f.Quad(0, 0, 16, 16, 0xFFFF0000), D3D_OK);
    EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, c.inside ? 0xFF0000u : 0u);
    EXPECT_EQ(Pixel(12, 12) & 0xFFFFFF, c.outside ? 0xFF0000u : 0u);
  }
}

TEST_F(D3DGl, EveryTextureStageGivesItsOwnColourWhicheverWentBefore) {
  // Texture 0x80FF8040 (alpha 0x80) on a vertex colour of 0xC0808080, over
  // blue; each row's stage, then the first again.
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0x80FF8040});
  ASSERT_NE(t, nullptr);
  struct Case {
    const char* what;
    // Only the alpha operation varies; its arguments are not set here. The expected values take
    // the texture as the first and the vertex colour as the second, so SELECTARG2 means the
    // vertex's alpha.
    DWORD colourOp, colourArg1, colourArg2, alphaOp;
    bool blend;
    // For the second row the colour is 0x804020 and alpha is about 0.378: red 128 x 0.378 = 48
    // (0x30), green 24 (0x18), and blue 12 plus 255 x 0.622 = 171 (0xAB).
    DWORD want;
  } const cases[] = {
      {"texture times diffuse, no blend", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, false, 0x804020},
      // Alpha 0x80 x 0xC0 / 255 = 0x60 over blue.
      {"texture times diffuse, alpha blend", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, true, 0x3018AB},
      {"the texture alone", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
       false, 0xFF8040},
      {"the diffuse colour alone", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, false, 0x808080},
      {"texture plus diffuse, each channel at most full", D3DTOP_ADD, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, D3DTOP_MODULATE, false, 0xFFFFC0},
      // The vertex's alpha 0xC0 alone over blue.
      {"diffuse alpha alone, alpha blend", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG2, true, 0x603057},
      {"texture times diffuse again", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_MODULATE, false, 0x804020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Blue is the destination of the rows that blend; the others must overwrite it completely.
    ClearTo(0xFF0000FF);
    f.device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    f.device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
    f.device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
    f.device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    f.device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    f.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    f.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ASSERT_EQ(f.Quad(0, 0, 8, 8, 0xC0808080, t), D3D_OK);
    EXPECT_TRUE(d3dfix::Near(Pixel(4, 4), c.want, 2)) << Hex(Pixel(4, 4));
  }
  t->Release();
}

TEST(D3DGlNoDepth, WithoutADepthBufferDepthIsIgnored) {
  DeviceFixture f;
  // The last argument asks for no depth buffer, which is why this test opens its own device
  // instead of using D3DGl.
  ASSERT_TRUE(f.OpenGl(32, 32, false));
  // Starts as a non-null value that is never followed, so the check for null proves that the
  // failing call wrote to it.
  IDirect3DSurface8* s = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(f.device->GetDepthStencilSurface(&s), D3DERR_NOTFOUND);
  EXPECT_EQ(s, nullptr);
  // 9 is no D3DZB value, so it cannot be mistaken for an answer from the device.
  DWORD z = 9;
  f.device->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));
  // Clearing "depth" too still works, and depth testing cannot hide anything.
  ASSERT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
            D3D_OK);
  f.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // With a depth buffer NEVER would refuse every pixel, so a white pixel shows that the test is
  // not applied at all.
  f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  ASSERT_EQ(f.Quad(0, 0, 4, 4, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(d3dtest::ReadBackBuffer(1, 1, 1, 1).at(0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(D3DGl, ResetKeepsTexturesAndReturnsStatesToTheirDefaults) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0xFF336699});
  ASSERT_NE(t, nullptr);
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(f.window, 64, 48, true);
  // Buffers of the default pool must go first.
  EXPECT_EQ(f.device->Reset(&p), D3DERR_INVALIDCALL);
  // The refused Reset above shows the rule: the same parameters succeed once the fixture's buffers
  // are released.
  f.DropBuffers();
  ASSERT_EQ(f.device->Reset(&p), D3D_OK);
  // Starts as 0 so that the TRUE below, Direct3D's default, can only have come from the device.
  DWORD lighting = 0;
  f.device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  // The old buffers are gone and the transforms went back to their defaults with the other states,
  // so both are set up again before Quad can draw.
  ASSERT_TRUE(f.MakeBuffers());
  f.SetTransforms();
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 8, 8, 0xFFFFFFFF, t), D3D_OK);
  EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0x336699u);
  t->Release();
}

TEST_F(D3DGl, FullScreenAndBackKeepTheContextAndTextures) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0xFF996633});
  ASSERT_NE(t, nullptr);
  D3DDISPLAYMODE mode{};
  ASSERT_GT(f.d3d->GetAdapterModeCount(0), 0u);
  ASSERT_EQ(f.d3d->EnumAdapterModes(0, 0, &mode), D3D_OK);
  f.DropBuffers();
  // Size and format are taken from a listed mode, because a full-screen Reset has to match one.
  D3DPRESENT_PARAMETERS full = d3dfix::WindowedParams(f.window, mode.Width, mode.Height, true);
  full.Windowed = FALSE;
  full.BackBufferFormat = mode.Format;
  full.SwapEffect = D3DSWAPEFFECT_FLIP;
  full.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(f.device->Reset(&full), D3D_OK);
  // A size no mode has is refused, and the device stays as it was.
  D3DPRESENT_PARAMETERS odd = full;
  odd.BackBufferWidth = 123;
  EXPECT_EQ(f.device->Reset(&odd), D3DERR_INVALIDCALL);
  D3DPRESENT_PARAMETERS back = d3dfix::WindowedParams(f.window, 64, 48, true);
  ASSERT_EQ(f.device->Reset(&back), D3D_OK);
  // Gives the window the size of the new back buffer and takes it out of the topmost windows.
  SetWindowPos(f.window, HWND_NOTOPMOST, 0, 0, 64, 48, SWP_FRAMECHANGED);
  ASSERT_TRUE(f.MakeBuffers());
  f.SetTransforms();
  ClearTo(0xFF000000);
  ASSERT_EQ(f.Quad(0, 0, 8, 8, 0xFFFFFFFF, t), D3D_OK);
  EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0x996633u);
  EXPECT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(f.device->TestCooperativeLevel(), D3D_OK);
  t->Release();
}

// Headless, the swap comes back at once: a window's default interval is
// then slept out to the display's refresh, whatever the swap did.
TEST_F(D3DGl, AWindowsDefaultIntervalPresentsNoFasterThanTheDisplay) {
  // Pacing is switched on for this test and off again at its end, so the rest of the tests do not
  // wait for a display.
  platformtest::SetFramePacing(true);
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(f.d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  // A refresh rate of 0 names no real rate, so 60 stands in for it and also keeps the division
  // valid.
  const double period = 1.0 / (desktop.RefreshRate > 0 ? desktop.RefreshRate : 60);
  f.DropBuffers();
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(f.window, 64, 48, true);
  // WindowedParams never sets the interval, so it has the zero of the cleared structure, which is
  // the default. The timing below means nothing with another interval.
  ASSERT_EQ(p.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  ASSERT_EQ(f.device->Reset(&p), D3D_OK);
  // The presents that show the swap does not wait, then as many again
  // that each wait for a refresh.
  constexpr int kWaited = 12;
  // The clock starts after Reset, so the time spent there cannot help the test pass.
  const auto start = std::chrono::steady_clock::now();
  // Because of the <= there is one present more than the two counts together. At 60 Hz the 12
  // waited ones must take at least 12 / 60 = 0.2 seconds; there is no upper limit, so a slow
  // machine does not fail.
  for (int i = 0; i <= FramePacer::kQuickSwaps + kWaited; ++i)
    ASSERT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, kWaited * period);
  platformtest::SetFramePacing(false);
}

TEST_F(D3DGl, AdapterReportsTheGlDriverAndTheHeadlessDesktop) {
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(f.d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Driver), 0u);
  EXPECT_GT(std::strlen(id.Description), 0u);
  // The high part of the driver version carries the GL version, major in the upper 16 bits and
  // minor in the lower. GL 2.1 becomes 2 * 100 + 1 = 201, the least accepted here.
  const unsigned product = static_cast<unsigned>(id.DriverVersion.HighPart) >> 16;
  const unsigned version = static_cast<unsigned>(id.DriverVersion.HighPart) & 0xFFFF;
  EXPECT_GE(product * 100 + version, 201u) << "GL " << product << "." << version;

  D3DDISPLAYMODE desk{};
  ASSERT_EQ(f.d3d->GetAdapterDisplayMode(0, &desk), D3D_OK);
  EXPECT_GT(desk.Width, 0u);
  EXPECT_GT(desk.Height, 0u);
  EXPECT_NE(desk.Format, D3DFMT_UNKNOWN);
  // The headless driver lists no usable mode: the desktop stands for one.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // The null check comes first because getenv returns null for an unset variable, and a
  // std::string cannot be built from that.
  if (driver && std::string(driver) == "offscreen") {
    ASSERT_EQ(f.d3d->GetAdapterModeCount(0), 1u);
    D3DDISPLAYMODE m{};
    ASSERT_EQ(f.d3d->EnumAdapterModes(0, 0, &m), D3D_OK);
    EXPECT_EQ(m.Width, desk.Width);
    EXPECT_EQ(m.Height, desk.Height);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(f.d3d->EnumAdapterModes(0, 1, &m), D3DERR_INVALIDCALL);
  }
  EXPECT_EQ(f.d3d->GetAdapterCount(), 1u);
}

TEST_F(D3DGl, ReadBackRefusesBlocksOutsideTheBackBuffer) {
  // 60 + 5 is 65, one past the right edge: a block that sticks out is refused whole, not trimmed.
  // Pixel relies on the empty result to spot a failed read.
  EXPECT_TRUE(d3dtest::ReadBackBuffer(60, 0, 5, 1).empty());
  EXPECT_TRUE(d3dtest::ReadBackBuffer(-1, 0, 1, 1).empty());
  EXPECT_TRUE(d3dtest::ReadBackBuffer(0, 0, 0, 1).empty());
  EXPECT_EQ(d3dtest::ReadBackBuffer(0, 0, 64, 48).size(), 64u * 48u);
}

TEST_F(D3DGl, MeshSubsetDrawsWithoutVertexColourAsWhite) {
  // Two triangles of format xyz, normal, uv, covering pixels 0-3 of rows 0-3.
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                              f.device, &mesh),
            D3D_OK);
  BYTE* v = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &v), D3D_OK);
  // Top left, top right, bottom left, bottom right: the order the face indexes below count on.
  const float corners[4][2] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
  for (int i = 0; i < 4; ++i) {
    // Position, normal and texture coordinates as eight floats, 32 bytes, which must match the
    // order and size of the format given at creation.
    const float vertex[8] = {corners[i][0], corners[i][1], 0.5f, 0, 0, -1, 0, 0};
    std::memcpy(v + 32 * i, vertex, 32);
  }
  mesh->UnlockVertexBuffer();
  BYTE* ix = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(0, &ix), D3D_OK);
  // The same pattern as PutQuadIndices for its first quad: two clockwise triangles sharing the
  // edge 1-2.
  const WORD faces[6] = {0, 1, 2, 1, 3, 2};
  std::memcpy(ix, faces, sizeof faces);
  mesh->UnlockIndexBuffer();
  ClearTo(0xFF000000);
  ASSERT_EQ(f.device->BeginScene(), D3D_OK);
  EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
  f.device->EndScene();
  // The format has no diffuse colour, so the white must come from the default used in its place.
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(D3DGl, ClearWithRectanglesTouchesOnlyThem) {
  ClearTo(0xFF000000);
  // Right and bottom are exclusive: the first rectangle covers pixels 2 to 4 of row 3 alone, and
  // the second is cut to columns 60 to 63 and rows 40 to 47.
  const D3DRECT r[2] = {{2, 3, 5, 4}, {60, 40, 70, 50}};  // the second runs off the buffer
  ASSERT_EQ(f.device->Clear(2, r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(2, 3) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixel(4, 3) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixel(5, 3) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(2, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(63, 47) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixel(59, 47) & 0xFFFFFF, 0u);
}

TEST_F(D3DGl, ADeviceOutlivingItsWindowDrawsNothingAndStillLetsGo) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_NE(t, nullptr);
  // From here the device has no window to draw to. The calls below must still report success, and
  // the empty read shows that there is no back buffer left to look at.
  DestroyWindow(f.window);
  EXPECT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(f.Quad(0, 0, 4, 4, 0xFFFFFFFF, t), D3D_OK);
  EXPECT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(d3dtest::ReadBackBuffer(0, 0, 1, 1).empty());
  IDirect3DTexture8* late = nullptr;
  // Creating a texture must also work now, and releasing it must cope with the missing window just
  // as it does for t, which was made before.
  EXPECT_EQ(f.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &late), D3D_OK);
  late->Release();
  t->Release();
  // Comes after both textures are released, so neither outlives what Close lets go of.
  f.Close();
}
