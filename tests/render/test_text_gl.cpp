// Text drawn headless on the GL device and read back: glyph pixels from a
// font file's texture (a TGA file through the texture cache) in their tagged
// colours and places, on two lines, and the box of a missing letter in its
// own colour after textured glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/StringTable.h"
#include "tests/render/FrameReadBack.h"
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
    WriteTga("caption.tga", kTexW, kTexH, &Texel);
    // 'a' from texels (0, 0), 'b' from (4, 0), both 4 x 6; line advance 8.
    WriteData("caption.fnt.xml",
              "<Font texture=\"caption.tga\" first=\"61\" last=\"62\" dy=\"2\">"
              "<Letter x=\"0\" y=\"0\" w=\"4\" h=\"6\" a=\"0\" c=\"1\"/>"
              "<Letter x=\"4\" y=\"0\" w=\"4\" h=\"6\" a=\"1\" c=\"0\"/></Font>");
    WriteData("fonts.xml", "<Font name=\"caption\" file=\"caption.fnt.xml\"/>");
    ASSERT_TRUE(app->LoadDataFile("fonts.xml", nullptr));
  }
  // An uncompressed 32-bit TGA file, top row first.
  void WriteTga(const char* name, int w, int h, std::uint32_t (*pixel)(int, int)) {
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(w);
    tga[14] = static_cast<char>(h);
    tga[16] = 32;
    tga[17] = 0x28;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int shift : {0, 8, 16, 24}) tga += static_cast<char>((pixel(x, y) >> shift) & 0xFF);
    WriteData(name, tga);
  }
  std::vector<std::uint32_t> DrawFrame() { return rendertest::DrawAndReadBack(gfx, 96, 64); }
};

// One glyph expected on screen: its pixels' top-left, the texels it shows
// (or none for a box) and its vertex colour.
struct Expected {
  int x, y, w, h;
  int tx, ty;  // -1: the box of a missing letter
  std::uint32_t colour;
};

// The frame the glyphs make over a background picture, alpha-blended as the
// renderer's mode 0 does.
std::vector<std::uint32_t> Paint(std::vector<std::uint32_t> frame, const std::vector<Expected>& glyphs) {
  for (const Expected& g : glyphs)
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const std::uint32_t src =
            g.tx < 0 ? g.colour & 0xFFFFFFu : Modulate(Texel(g.tx + x, g.ty + y), g.colour);
        std::uint32_t& dst = frame[(g.y + y) * 96 + g.x + x];
        const int a = static_cast<int>(g.colour >> 24);
        std::uint32_t out = 0;
        for (int s : {0, 8, 16})
          out |= static_cast<std::uint32_t>((Channel(src, s) * a + Channel(dst, s) * (255 - a)) / 255)
                 << s;
        dst = out;
      }
  return frame;
}

void Compare(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  int wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!Near(got[i] & 0xFFFFFFu, want[i]) && ++wrong <= 10)
      ADD_FAILURE() << "pixel " << i % 96 << "," << i / 96 << ": " << Hex(got[i]) << " not "
                    << Hex(want[i]);
  EXPECT_EQ(wrong, 0);
}

// The caption of the tests: a, b in green and a missing letter in blue on
// the first line; b half transparent and one pixel lower, then a with every
// attribute reset, on the second.
const char16_t kCaption[] = u"a%cFF00FF00%b%cFF4080C0%\u4E00\n%py1%%c80FFFFFF%b%ua%a";

// Line 0 at y 0, line 1 one line advance (6 + 2) lower; glyph corners stand
// half a pixel before the pixels they cover. The model stands at (10, 10).
const std::vector<Expected> kCaptionGlyphs = {
    {11, 11, 4, 6, 0, 0, 0xFFFEFEFEu},     // a: pen 0
    {17, 11, 4, 6, 4, 0, 0xFF00FE00u},     // b: pen 5 + 1
    {23, 11, 6, 10, -1, -1, 0xFF3F7FBFu},  // box: pen 10 + 2, 6 x 10
    {12, 20, 4, 6, 4, 0, 0x80FEFEFEu},     // b: pen 0 + 1, 1 lower, half alpha
    {16, 19, 4, 6, 0, 0, 0xFFFEFEFEu},     // a: pen 5, attributes reset
};

TEST_F(TextGl, ATwoLineTaggedCaptionReadsBackGlyphByGlyph) {
  AddHost(60.0f, 30.0f);
  host->SetPosition(math::vector2(10.0f, 10.0f));
  SpriteText* t = host->GetOrCreateText();
  t->SetFontByName("caption");
  t->SetText(kCaption, 0);
  ASSERT_EQ(t->GetGlyphCount(), 5u);
  Compare(DrawFrame(), Paint(std::vector<std::uint32_t>(96 * 64, 0), kCaptionGlyphs));
}

std::uint32_t Backdrop(int, int) { return 0xFF203040u; }

TEST_F(TextGl, AModelFromItsFileShowsItsCaptionFromTheStringTable) {
  // The caption as the string file holds it, its line break written as '|'.
  std::u16string line = u"ID_CAPTION;";
  for (const char16_t* p = kCaption; *p; ++p) line += *p == u'\n' ? u'|' : *p;
  line += u"\r\n";
  WriteData("en.txt", Utf16File(line));
  ASSERT_TRUE(GetStringTable()->LoadLocalisation("en.txt"));
  WriteTga("back.tga", 64, 32, &Backdrop);
  WriteData("panel.xml",
            "<Models><Model id=\"panel\"><Sprite texture=\"back.tga\" w=\"60\" h=\"30\" sort=\"1\"/>"
            "<Rect xmin=\"0\" ymin=\"0\" xmax=\"60\" ymax=\"30\"/></Model></Models>");
  ASSERT_TRUE(app->LoadDataFile("panel.xml", nullptr));
  Model* m = Model::Create(gfx->GetRoot());
  ASSERT_TRUE(m->SetModelByName("panel"));
  m->SetPosition(math::vector2(10.0f, 10.0f));
  m->GetOrCreateText()->SetFontByName("caption");
  m->SetText("$ID_CAPTION");
  EXPECT_EQ(m->GetOrCreateText()->GetLayer(true), 3);
  ASSERT_EQ(m->GetOrCreateText()->GetGlyphCount(), 5u);
  // The backdrop covers pixels 11 to 70 across and 11 to 40 down.
  std::vector<std::uint32_t> want(96 * 64, 0);
  for (int y = 11; y <= 40; ++y)
    for (int x = 11; x <= 70; ++x) want[y * 96 + x] = 0x203040u;
  Compare(DrawFrame(), Paint(want, kCaptionGlyphs));
}

TEST_F(TextGl, AMissingLetterBoxIgnoresTheTextureBoundBeforeIt) {
  // A text of boxes only, queued after a textured glyph of another text:
  // each box shows its own colour.
  AddHost(60.0f, 30.0f);
  host->GetOrCreateText()->SetFontByName("caption");
  host->GetOrCreateText()->SetText(u"a%cFFFFFFFF%\u4E01", 0);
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
