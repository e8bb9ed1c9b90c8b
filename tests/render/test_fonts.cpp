// Bitmap fonts: letters and their advances, the renderer's font table with
// replaced names, and the "Font" and "Letter" loaders in both code modes.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "render/text/FontLoad.h"
#include "render/text/SpriteText.h"
#include "tests/render/TextFixture.h"

namespace {

using texttest::TextTest;

class Fonts : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (HasFatalFailure()) return;
    Start();
  }
  // A font file and the file that declares it, then both loaded.
  gfxFont* LoadFont(const std::string& name, const std::string& body) {
    WriteData(name + ".fnt.xml", body);
    WriteData(name + ".xml", "<Fonts><Font name=\"" + name + "\" file=\"" + name + ".fnt.xml\"/></Fonts>");
    EXPECT_TRUE(app->LoadDataFile((name + ".xml").c_str(), nullptr));
    return gfx->GetFont(gfx->GetFontIndex(name.c_str()));
  }
};

TEST_F(Fonts, LettersAdvancesAndWidths) {
  gfxFont f;
  Letter l;
  l.w = 10;
  l.a = -1;
  l.c = 2;
  f.letters[u'A'] = l;
  f.letters[0xFFE9] = l;
  EXPECT_EQ(f.GetCharAdvance('A', 1.5f), 16);  // 16.5 cut toward zero
  EXPECT_EQ(f.GetCharAdvance('A', 1.0f), 11);
  EXPECT_EQ(f.GetCharAdvance('A', -1.5f), -16);
  EXPECT_EQ(f.GetCharAdvance('B', 3.0f), 0);
  EXPECT_EQ(f.GetCharAdvance(u'A', 2.0f), 22);
  // A narrow byte above 0x7F is widened with its sign.
  EXPECT_EQ(f.GetLetter(static_cast<char>(0xE9)), &f.letters[0xFFE9]);
  EXPECT_EQ(f.GetLetter(static_cast<std::uint16_t>(0xE9)), nullptr);
  std::uint32_t count = 99;
  EXPECT_EQ(f.GetTextWidth("AAB\nA", count), 22);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(f.GetTextWidth(nullptr, count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(f.GetTexture(), kNoTexture);
}

TEST_F(Fonts, TableIdsLookupsAndReplacedNames) {
  EXPECT_TRUE(gfx->IsFontTableEmpty());
  EXPECT_EQ(gfx->GetFont(-1), nullptr);
  EXPECT_EQ(gfx->GetFontIndex(nullptr), -1);
  EXPECT_EQ(gfx->AddFont("A", nullptr), 0);
  EXPECT_EQ(gfx->GetFontIndex(nullptr), 0);
  EXPECT_EQ(gfx->AddFont("B", nullptr), 1);
  gfxFont* oldA = gfx->GetFont(0);
  oldA->letters[u'x'].w = 7;
  EXPECT_EQ(gfx->AddFont("A", "a2.xml"), 1);  // B moved up to id 0
  EXPECT_TRUE(Logged("Font:A exist. File is:a2.xml"));
  ASSERT_EQ(gfx->fonts_.size(), 2u);
  EXPECT_EQ(gfx->fonts_[0].name, "B");
  EXPECT_EQ(gfx->fonts_[1].name, "A");
  EXPECT_EQ(gfx->GetFontIndex("B"), 0);
  EXPECT_EQ(gfx->GetFontIndex("A"), 1);
  EXPECT_EQ(gfx->GetFontIndex("a"), -1);  // names compare case-sensitively
  EXPECT_NE(gfx->GetFont(1), oldA);
  EXPECT_EQ(gfx->GetFont(-1), gfx->GetFont(0));
  EXPECT_EQ(gfx->GetFont(2), nullptr);
  EXPECT_EQ(gfx->GetFont(-2), nullptr);
  // Texts may still hold the replaced font: it stays readable until the
  // renderer goes.
  ASSERT_EQ(gfx->replacedFonts_.size(), 1u);
  EXPECT_EQ(gfx->replacedFonts_[0], oldA);
  EXPECT_EQ(oldA->letters[u'x'].w, 7);
}

TEST_F(Fonts, ConsecutiveCodesFromFirstSkipZeroSizedLetters) {
  MakeTexture("glyphs.tga", 64, 32, 0xFFFFFFFFu);
  gfxFont* f = LoadFont("seq",
                        "<Font texture=\"glyphs.tga\" first=\"41\" last=\"44\" dy=\"2\">\n"
                        "  <Letter x=\"0\" y=\"0\" w=\"8\" h=\"12\" a=\"1\" c=\"-1\"/>\n"
                        "  <Letter x=\"8\" y=\"4\" w=\"0\" h=\"18\"/>\n"
                        "  <Letter x=\"8\" y=\"4\" w=\"8\" h=\"18\"/>\n"
                        "  <Letter x=\"16\" y=\"0\" w=\"4\" h=\"0\"/>\n"
                        "  <Letter x=\"16\" y=\"0\" w=\"8\" h=\"15\" id=\"90\"/>\n"
                        "</Font>\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->letters.size(), 3u);
  ASSERT_NE(f->GetLetter('A'), nullptr);
  ASSERT_NE(f->GetLetter('B'), nullptr);
  ASSERT_NE(f->GetLetter('C'), nullptr);  // "id" is not read in this mode
  EXPECT_EQ(f->GetLetter(static_cast<std::uint16_t>(90)), nullptr);
  EXPECT_EQ(f->lineHeight, 18);  // the skipped letter's height is not taken
  EXPECT_EQ(f->dy, 2);
  EXPECT_EQ(f->GetLineAdvance(), 20);
  EXPECT_EQ(f->texture, gfx->named["glyphs.tga"]);
  const Letter* b = f->GetLetter('B');
  EXPECT_FLOAT_EQ(b->left, 8.0f / 64.0f);
  EXPECT_FLOAT_EQ(b->top, 4.0f / 32.0f);
  EXPECT_FLOAT_EQ(b->right, 16.0f / 64.0f);
  EXPECT_FLOAT_EQ(b->bottom, 22.0f / 32.0f);
  const Letter* a = f->GetLetter('A');
  EXPECT_EQ(a->w, 8);
  EXPECT_EQ(a->h, 12);
  EXPECT_EQ(a->a, 1);
  EXPECT_EQ(a->c, -1);
}

TEST_F(Fonts, CodesFromIdWhenFirstAndLastAreZero) {
  gfxFont* f = LoadFont("ids",
                        "<Font texture=\"missing.tga\">\n"
                        "  <Letter x=\"0\" y=\"0\" w=\"8\" h=\"12\" id=\"65\"/>\n"
                        "  <Letter x=\"8\" y=\"0\" w=\"6\" h=\"12\" id=\"1025\"/>\n"
                        "  <Letter x=\"16\" y=\"0\" w=\"6\" h=\"15\" id=\"65\"/>\n"
                        "  <Letter x=\"24\" y=\"0\" w=\"5\" h=\"15\" id=\"65601\"/>\n"
                        "</Font>\n");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->letters.size(), 2u);
  ASSERT_NE(f->GetLetter(u'A'), nullptr);
  // The last of the three letters whose code is 65 wins (65601 keeps its
  // low 16 bits).
  EXPECT_EQ(f->GetLetter(u'A')->w, 5);
  EXPECT_EQ(f->GetLetter(u'A')->left, -24.0f);
  ASSERT_NE(f->GetLetter(static_cast<std::uint16_t>(1025)), nullptr);
  // Without a texture the size is (-1, -1), so the coordinates turn negative.
  EXPECT_EQ(f->texture, kNoTexture);
  EXPECT_FLOAT_EQ(f->GetLetter(static_cast<std::uint16_t>(1025))->left, -8.0f);
  EXPECT_FLOAT_EQ(f->GetLetter(static_cast<std::uint16_t>(1025))->bottom, -12.0f);
}

TEST_F(Fonts, DeclaredTwiceTheSecondReplacesTheFirstAtTheEnd) {
  WriteData("fa.xml", "<Font first=\"61\" last=\"61\"><Letter w=\"4\" h=\"4\"/></Font>");
  WriteData("fb.xml", "<Font first=\"62\" last=\"62\"><Letter w=\"5\" h=\"5\"/></Font>");
  WriteData("fa2.xml", "<Font first=\"63\" last=\"63\"><Letter w=\"6\" h=\"6\"/></Font>");
  WriteData("fonts.xml",
            "<Fonts><Font name=\"A\" file=\"fa.xml\"/><Font name=\"B\" file=\"fb.xml\"/>"
            "<Font name=\"A\" file=\"fa2.xml\"/></Fonts>");
  ASSERT_TRUE(app->LoadDataFile("fonts.xml", nullptr));
  EXPECT_EQ(gfx->GetFontIndex("B"), 0);
  EXPECT_EQ(gfx->GetFontIndex("A"), 1);
  EXPECT_NE(gfx->GetFont(0)->GetLetter('b'), nullptr);
  EXPECT_NE(gfx->GetFont(1)->GetLetter('c'), nullptr);
  EXPECT_EQ(gfx->GetFont(1)->GetLetter('a'), nullptr);
  EXPECT_TRUE(Logged("Font:A exist. File is:fa2.xml"));
}

TEST_F(Fonts, StrayElementsAndBadFilesLeaveTheTableSound) {
  // A font file read on its own, before any font was declared, and letters
  // outside a font change nothing.
  WriteData("stray.xml",
            "<Data><Font texture=\"x.tga\" first=\"41\"><Letter w=\"4\" h=\"4\"/></Font>"
            "<Letter w=\"4\" h=\"4\"/></Data>");
  EXPECT_TRUE(app->LoadDataFile("stray.xml", nullptr));
  EXPECT_TRUE(gfx->IsFontTableEmpty());
  // A missing font file leaves its font empty in the table.
  WriteData("decl.xml", "<Font name=\"gone\" file=\"nowhere.xml\"/>");
  EXPECT_TRUE(app->LoadDataFile("decl.xml", nullptr));
  EXPECT_TRUE(Logged("can't load data:nowhere.xml"));
  ASSERT_EQ(gfx->GetFontIndex("gone"), 0);
  EXPECT_TRUE(gfx->GetFont(0)->letters.empty());
  EXPECT_EQ(gfx->GetFont(0)->texture, kNoTexture);
  // A letter outside a font, with fonts in the table, is still ignored.
  WriteData("letter.xml", "<Letter w=\"4\" h=\"4\" id=\"65\"/>");
  EXPECT_TRUE(app->LoadDataFile("letter.xml", nullptr));
  EXPECT_TRUE(gfx->GetFont(0)->letters.empty());
}

TEST_F(Fonts, AFontFileThatDeclaresItselfIsReadOnce) {
  WriteData("self.xml",
            "<Fonts><Font name=\"self\" file=\"self.xml\"/>"
            "<Font first=\"41\"><Letter w=\"4\" h=\"4\"/></Font></Fonts>");
  WriteData("loop.xml", "<Font name=\"self\" file=\"self.xml\"/>");
  ASSERT_TRUE(app->LoadDataFile("loop.xml", nullptr));
  EXPECT_TRUE(Logged("Data file is being loaded already:self.xml"));
  // loop.xml adds "self" and reads self.xml, which replaces it once more and
  // is refused the second time round.
  ASSERT_EQ(gfx->GetFontCount(), 1);
  EXPECT_NE(gfx->GetFont(0)->GetLetter('A'), nullptr);
}

TEST_F(Fonts, ASecondTextureForTheSameFontGivesTheFirstBack) {
  const std::uint32_t t1 = MakeTexture("one.tga", 32, 32, 0xFFFFFFFFu);
  const std::uint32_t t2 = MakeTexture("two.tga", 64, 64, 0xFFFFFFFFu);
  gfxFont* f = LoadFont("twice",
                        "<Root><Font texture=\"one.tga\" first=\"41\"><Letter w=\"8\" h=\"8\"/></Font>"
                        "<Font texture=\"two.tga\" first=\"61\"><Letter x=\"32\" w=\"8\" h=\"8\"/></Font>"
                        "</Root>");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->texture, t2);
  EXPECT_FLOAT_EQ(f->GetLetter('a')->left, 0.5f);
  EXPECT_FLOAT_EQ(f->GetLetter('A')->right, 8.0f / 32.0f);
  // Only the test's own reference of the first texture is left.
  IDirect3DTexture8* o = gfx->GetTextureObject(t1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->AddRef(), 2u);
  o->Release();
}

TEST_F(Fonts, LettersOfAbsurdSizeGiveAdvancesAtTheEndsOfTheRange) {
  gfxFont* f = LoadFont("huge",
                        "<Font first=\"41\" dy=\"2147483647\">"
                        "<Letter w=\"2000000000\" h=\"2000000000\" a=\"2000000000\" c=\"2000000000\"/>"
                        "<Letter w=\"-2000000000\" h=\"1\" a=\"-2000000000\" c=\"-2000000000\"/>"
                        "</Font>");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetCharAdvance('A', 1.0f), INT_MAX);
  EXPECT_EQ(f->GetCharAdvance('B', 1.0f), INT_MIN);
  EXPECT_EQ(f->GetLineAdvance(), INT_MAX);
  std::uint32_t count = 0;
  EXPECT_EQ(f->GetTextWidth("AAAA", count), INT_MAX);
  EXPECT_EQ(count, 4u);
  // Every kind of layout measures such letters without overflowing.
  Model* host = Model::Create(gfx->GetRoot());
  host->SetLocalBounds(math::vector2(0.0f, 0.0f), math::vector2(100.0f, 50.0f));
  SpriteText* text = host->GetOrCreateText();
  text->SetFontByName("huge");
  for (int type = 1; type <= 5; ++type) {
    text->SetFormatterType(type);
    text->SetText(u"AAAA BBBB\nAB%s2%A", 0);
    text->SetText("AAAABBBB", 0);
    EXPECT_EQ(text->GetGlyphCount(), 8u) << type;
  }
  delete host;
}

}  // namespace
