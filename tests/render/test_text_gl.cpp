// Text drawn headless on the GL device and read back: glyph pixels from a
// font file's texture (a TGA file through the texture cache) in their tagged
// colours and places, on two lines, and the box of a missing letter in its
// own colour after textured glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/render/TextFixture.h"

namespace {

using texttest::TextTest;

constexpr int kTexW = 32, kTexH = 16;

std::uint32_t Texel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(40 + x * 6) << 16 |
         static_cast<std::uint32_t>(60 + y * 12) << 8 | static_cast<std::uint32_t>(200 - x * 5);
}

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// What the device's modulate stage makes of a texel and a vertex colour.
std::uint32_t Modulate(std::uint32_t texel, std::uint32_t colour) {
  std::uint32_t out = 0;
  for (int s : {0, 8, 16})
    out |= static_cast<std::uint32_t>(Channel(texel, s) * Channel(colour, s) / 255) << s;
  return out;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int s : {0, 8, 16})
    if (std::abs(Channel(a, s) - Channel(b, s)) > 2) return false;
  return true;
}

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%06X", v & 0xFFFFFFu);
  return b;
}

class TextGl : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (HasFatalFailure()) return;
    Start(false, 96, 64);
    if (HasFatalFailure()) return;
    // The glyph picture as an uncompressed 32-bit TGA file, top row first.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(kTexW);
    tga[14] = static_cast<char>(kTexH);
    tga[16] = 32;
    tga[17] = 0x28;
    for (int y = 0; y < kTexH; ++y)
      for (int x = 0; x < kTexW; ++x)
        for (int shift : {0, 8, 16, 24}) tga += static_cast<char>((Texel(x, y) >> shift) & 0xFF);
    WriteData("caption.tga", tga);
    // 'a' from texels (0, 0), 'b' from (4, 0), both 4 x 6; line advance 8.
    WriteData("caption.fnt.xml",
              "<Font texture=\"caption.tga\" first=\"61\" last=\"62\" dy=\"2\">"
              "<Letter x=\"0\" y=\"0\" w=\"4\" h=\"6\" a=\"0\" c=\"1\"/>"
              "<Letter x=\"4\" y=\"0\" w=\"4\" h=\"6\" a=\"1\" c=\"0\"/></Font>");
    WriteData("fonts.xml", "<Font name=\"caption\" file=\"caption.fnt.xml\"/>");
    ASSERT_TRUE(app->LoadDataFile("fonts.xml", nullptr));
  }
  std::vector<std::uint32_t> DrawFrame() {
    EXPECT_EQ(gfx->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u,
                                      1.0f, 0),
              D3D_OK);
    gfx->GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    gfx->TraverseScene();
    gfx->Flush();
    return d3dtest::ReadBackBuffer(0, 0, 96, 64);
  }
};

// One glyph expected on screen: its pixels' top-left, the texels it shows
// (or none for a box) and its vertex colour.
struct Expected {
  int x, y, w, h;
  int tx, ty;  // -1: the box of a missing letter
  std::uint32_t colour;
};

TEST_F(TextGl, ATwoLineTaggedCaptionReadsBackGlyphByGlyph) {
  AddHost(60.0f, 30.0f);
  host->SetPosition(math::vector2(10.0f, 10.0f));
  SpriteText* t = host->Text();
  t->SetFontByName("caption");
  t->SetText(u"a%cFF00FF00%b%cFF4080C0%\u4E00\n%py1%%c80FFFFFF%b%ua%a", 0);
  ASSERT_EQ(t->GetGlyphCount(), 5u);
  // Line 0 at y 0, line 1 one line advance (6 + 2) lower; glyph corners
  // stand half a pixel before the pixels they cover.
  const Expected glyphs[] = {
      {11, 11, 4, 6, 0, 0, 0xFFFEFEFEu},   // a: pen 0
      {17, 11, 4, 6, 4, 0, 0xFF00FE00u},   // b: pen 5 + 1
      {23, 11, 6, 10, -1, -1, 0xFF3F7FBFu},  // box: pen 10 + 2, 6 x 10
      {12, 20, 4, 6, 4, 0, 0x80FEFEFEu},   // b: pen 0 + 1, 1 lower, half alpha
      {16, 19, 4, 6, 0, 0, 0xFFFEFEFEu},   // a: pen 5, attributes reset
  };
  const std::vector<std::uint32_t> px = DrawFrame();
  ASSERT_EQ(px.size(), 96u * 64u);
  std::vector<std::uint32_t> want(96 * 64, 0);
  for (const Expected& g : glyphs)
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        std::uint32_t c = g.tx < 0 ? g.colour & 0xFFFFFFu : Modulate(Texel(g.tx + x, g.ty + y), g.colour);
        if ((g.colour >> 24) != 0xFF) {  // alpha blended over black
          const int a = static_cast<int>(g.colour >> 24);
          std::uint32_t b = 0;
          for (int s : {0, 8, 16}) b |= static_cast<std::uint32_t>(Channel(c, s) * a / 255) << s;
          c = b;
        }
        want[(g.y + y) * 96 + g.x + x] = c;
      }
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const std::uint32_t got = px[y * 96 + x] & 0xFFFFFFu;
      if (!Near(got, want[y * 96 + x]) && ++wrong <= 10)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << Hex(got) << " not "
                      << Hex(want[y * 96 + x]);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(TextGl, AMissingLetterBoxIgnoresTheTextureBoundBeforeIt) {
  // A text of boxes only, queued after a textured glyph of another text:
  // each box shows its own colour.
  AddHost(60.0f, 30.0f);
  host->Text()->SetFontByName("caption");
  host->Text()->SetText(u"a%cFFFFFFFF%\u4E01", 0);
  const std::vector<std::uint32_t> px = DrawFrame();
  ASSERT_EQ(px.size(), 96u * 64u);
  // The box: pen 5 + 2 = 7, 6 x 10, pixels 8..13 and 1..10.
  for (int y = 1; y <= 10; ++y)
    for (int x = 8; x <= 13; ++x)
      EXPECT_TRUE(Near(px[y * 96 + x], 0xFEFEFEu)) << x << "," << y << ": " << Hex(px[y * 96 + x]);
  EXPECT_TRUE(Near(px[1 * 96 + 1], Modulate(Texel(0, 0), 0xFFFEFEFEu)));
  EXPECT_TRUE(Near(px[11 * 96 + 8], 0));
}

}  // namespace
