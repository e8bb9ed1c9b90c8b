// Text formatters: line placement and alignment in the owner's box, the
// inline tags, line feeds per kind, word wrap and the box of a missing
// letter. The font "plain" advances every character by 10 (a 1, w 8, c 1)
// and has a line advance of 12; the box is (0, 0)-(100, 50).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/text/MultiTagWChar.h"
#include "render/text/SpriteText.h"
#include "render/text/TextFormatter.h"
#include "tests/render/TextFixture.h"

namespace {

using texttest::TextTest;

class Layout : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (HasFatalFailure()) return;
    Start();
    if (HasFatalFailure()) return;
    plain = AddPlainFont("plain", Printable());
    plain->texture = MakeTexture("plain.tga", 64, 64, 0xFFFFFFFFu);
    AddHost();
    text = host->GetOrCreateText();
    text->SetColor(0xFF102030u);
  }
  void Set(int type, std::uint32_t align, const std::u16string& s) {
    text->SetFormatterType(type);
    text->SetAlign(align);
    text->SetText(s.c_str(), 0);
  }
  std::uint32_t Count() const { return text->GetGlyphCount(); }
  math::vector2 At(std::uint32_t i) const { return text->GetGlyphRects()[i].min; }
  const math::rect& Rect(std::uint32_t i) const { return text->GetGlyphRects()[i]; }
  std::uint32_t Colour(std::uint32_t i) const { return text->GetGlyphColors()[i]; }

  gfxFont* plain = nullptr;
  SpriteText* text = nullptr;
};

// The top-left corner of glyph i.
#define EXPECT_AT(i, ex, ey)                             \
  do {                                                   \
    EXPECT_FLOAT_EQ(At(i).x, (ex)) << "glyph " << (i);   \
    EXPECT_FLOAT_EQ(At(i).y, (ey)) << "glyph " << (i);   \
  } while (0)

TEST_F(Layout, AlignmentOfOneLineInEveryLineKind) {
  struct Case {
    std::uint32_t align;
    float x, y;  // the pen of the line
  } cases[] = {
      {1 | 4, 0, 0},       // LEFT | TOP
      {3 | 4, 40, 0},      // centred across, top: 50 - trunc(20 / 2)
      {2 | 8, 80, 38},     // RIGHT | BOTTOM: 100 - 20, 50 - 12
      {3 | 12, 40, 19},    // centred both ways: 25 - 12 / 2
      {0, 80, 38},         // neither: right and bottom
      {1 | 8, 0, 38},
  };
  for (int type : {1, 2, 3}) {
    for (const Case& c : cases) {
      Set(type, c.align, u"ab");
      ASSERT_EQ(Count(), 2u) << type;
      EXPECT_EQ(text->GetFormatter()->GetType(), type);
      EXPECT_AT(0, c.x + 1, c.y);  // a = 1 before the glyph
      EXPECT_AT(1, c.x + 11, c.y);
      EXPECT_FLOAT_EQ(Rect(1).max.x - Rect(1).min.x, 8.0f);
      EXPECT_FLOAT_EQ(Rect(1).max.y - Rect(1).min.y, 12.0f);
    }
  }
  // An odd width keeps whole pixels when centred: 50 - trunc(30 / 2).
  Set(3, 3 | 4, u"abc");
  EXPECT_AT(0, 36, 0);
  // The sprite's offset moves the line.
  text->Move(math::vector2(3.0f, 4.0f));
  EXPECT_AT(0, 39, 4);
  Set(3, 1 | 4, u"ab");
  EXPECT_AT(0, 4, 4);
}

TEST_F(Layout, GlyphsTakeTheLetterTextureAndCoordinates) {
  Letter& b = plain->letters[u'b'];
  b.left = 0.25f;
  b.top = 0.5f;
  b.right = 0.375f;
  b.bottom = 0.75f;
  Set(3, 5, u"ab");
  const Quad& q = text->GetGlyphQuads()[1];
  EXPECT_EQ(q.texture, plain->texture);
  EXPECT_EQ(q.blend, 0u);
  EXPECT_FLOAT_EQ(q.v[0].u, 0.25f);
  EXPECT_FLOAT_EQ(q.v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(q.v[3].u, 0.375f);
  EXPECT_FLOAT_EQ(q.v[3].v, 0.75f);
  EXPECT_FLOAT_EQ(q.v[1].u, 0.375f);
  EXPECT_FLOAT_EQ(q.v[2].v, 0.75f);
  for (const QuadVertex& v : q.v) EXPECT_FLOAT_EQ(v.z, 0.5f);
  EXPECT_EQ(Colour(0), 0xFF102030u);
  EXPECT_EQ(text->GetVisibleGlyphCount(), 2u);
}

TEST_F(Layout, ColourTagsAndLiteralPercent) {
  struct Case {
    const char16_t* text;
    std::vector<std::uint32_t> colours;
  } cases[] = {
      {u"a%cFF00FF00%b", {0xFF102030u, 0xFF00FF00u}},
      {u"%c80%a", {0x80000000u}},            // two digits: alpha only
      {u"%c00FF00%a", {0x0000FF00u}},        // six: no alpha
      {u"%cABC%a", {0xFFFFFFFFu}},           // any other length
      {u"%cff0000ff%a%uc%b", {0xFF0000FFu, 0xFF102030u}},
      {u"%c11223344%a%ua%b", {0x11223344u, 0xFF102030u}},
      {u"a%%b", {0xFF102030u, 0xFF102030u, 0xFF102030u}},
      {u"%c11223344%%%", {0x11223344u}},  // a literal % takes the colour in force
      {u"a%cFF0000", {0xFF102030u}},      // unclosed: the text ends there
      {u"a%q%b%zz%c", {0xFF102030u, 0xFF102030u, 0xFF102030u}},  // unknown tags go
      {u"a%pz4%%ub%b", {0xFF102030u, 0xFF102030u}},
  };
  for (const Case& c : cases) {
    Set(3, 5, c.text);
    ASSERT_EQ(Count(), c.colours.size()) << std::string(c.text, c.text + 3);
    for (std::uint32_t i = 0; i < Count(); ++i) EXPECT_EQ(Colour(i), c.colours[i]) << i;
  }
  // The literal '%' is a glyph of its own letter.
  Set(3, 5, u"a%%b");
  EXPECT_AT(1, 11, 0);
  EXPECT_AT(2, 21, 0);
}

TEST_F(Layout, TagsUpToTheirLimitAndBeyond) {
  std::u16string longest = u"a%z" + std::u16string(510, u'x') + u"%b";  // 511 inside
  Set(3, 5, longest);
  EXPECT_EQ(Count(), 2u);
  std::u16string tooLong = u"a%z" + std::u16string(511, u'x') + u"%b";  // 512 inside
  Set(3, 5, tooLong);
  EXPECT_EQ(Count(), 1u);
  // A long colour tag reads only its own characters.
  Set(3, 5, u"%c" + std::u16string(509, u'0') + u"%a");
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Colour(0), 0xFFFFFFFFu);
}

TEST_F(Layout, ScaleAndOffsetTags) {
  Set(3, 5, u"%s2%a%us%a");
  ASSERT_EQ(Count(), 2u);
  EXPECT_AT(0, 2, 0);
  EXPECT_FLOAT_EQ(Rect(0).max.x, 18.0f);  // 8 x 2 wide
  EXPECT_FLOAT_EQ(Rect(0).max.y, 24.0f);
  EXPECT_AT(1, 21, 0);  // after the scaled advance of 20
  EXPECT_FLOAT_EQ(Rect(1).max.y, 12.0f);
  // The offset moves the glyphs, not the pen.
  Set(3, 5, u"%px5%ab%ux%c");
  ASSERT_EQ(Count(), 3u);
  EXPECT_AT(0, 6, 0);
  EXPECT_AT(1, 16, 0);
  EXPECT_AT(2, 21, 0);
  Set(3, 5, u"%py-2.5%%px1e1%a%uy%b");
  EXPECT_AT(0, 11, -2.5f);
  EXPECT_AT(1, 21, 0);
  // A centred line is measured with its scaled glyphs: 40 wide.
  Set(3, 3 | 4, u"%s2%ab");
  EXPECT_AT(0, 30 + 2, 0);
  // The tallest glyph sets the line height: 24 at the bottom.
  Set(3, 1 | 8, u"a%s2%b");
  EXPECT_AT(0, 1, 26);
}

TEST_F(Layout, NumbersInTagsAreReadAsPlainDecimals) {
  struct Case {
    const char16_t* text;
    float value;
  } cases[] = {
      {u"5", 5.0f},       {u"-2.5", -2.5f},  {u"+.5", 0.5f},     {u"1e2", 100.0f},
      {u"1E-1", 0.1f},    {u"1e", 1.0f},     {u"3.", 3.0f},      {u"  7x", 7.0f},
      {u"abc", 0.0f},     {u"", 0.0f},       {u"-", 0.0f},       {u"0,5", 0.0f},
      {u"2,5", 2.0f},     {u"1e-400", 0.0f}, {u"0e999", 0.0f},
  };
  for (const Case& c : cases) {
    const std::u16string s = c.text;
    EXPECT_FLOAT_EQ(ReadDecimal(s.data(), s.data() + s.size()), c.value)
        << std::string(s.begin(), s.end());
  }
  const std::u16string huge = u"1e400";
  EXPECT_TRUE(std::isinf(ReadDecimal(huge.data(), huge.data() + huge.size())));
  const std::u16string beyond = u"-1e39";
  EXPECT_EQ(ReadDecimal(beyond.data(), beyond.data() + beyond.size()), -HUGE_VALF);
  // The reading stops at the end given, even inside a number.
  const std::u16string cut = u"123";
  EXPECT_FLOAT_EQ(ReadDecimal(cut.data(), cut.data() + 2), 12.0f);
}

TEST_F(Layout, FontTagsAndTheDefaultFontForUnknownNames) {
  gfxFont* big = AddPlainFont("big", Printable(), 16, 2, 2, 24);
  gfxFont* mid = AddPlainFont("mid", Printable(), 6, 0, 0, 8);
  text->SetFont(2);  // mid: the default font is not the table's first
  Set(3, 5, u"a%fbig%b%fnone%c%fbig%d%uf%e");
  ASSERT_EQ(Count(), 5u);
  auto* f = static_cast<MultiTagWChar*>(text->GetFormatter());
  ASSERT_EQ(f->GetFonts().size(), 5u);
  EXPECT_EQ(f->GetFonts()[0], mid);
  EXPECT_EQ(f->GetFonts()[1], big);
  EXPECT_EQ(f->GetFonts()[2], mid);
  EXPECT_EQ(f->GetFonts()[3], big);
  EXPECT_EQ(f->GetFonts()[4], mid);
  EXPECT_AT(1, 6 + 2, 0);
  EXPECT_FLOAT_EQ(Rect(1).max.x - Rect(1).min.x, 16.0f);
  EXPECT_AT(2, 26, 0);
}

TEST_F(Layout, LineFeedsPerKind) {
  // Type 1 keeps one line; type 2 gives the blank line a line advance;
  // type 3 gives it no height.
  Set(1, 5, u"a\n\nb");
  ASSERT_EQ(Count(), 2u);
  EXPECT_AT(1, 11, 0);
  Set(2, 5, u"a\n\nb");
  ASSERT_EQ(Count(), 2u);
  EXPECT_AT(1, 1, 24);
  Set(3, 5, u"a\n\nb");
  ASSERT_EQ(Count(), 2u);
  EXPECT_AT(1, 1, 12);
  // A closing line feed makes no empty last line: bottom alignment sees one
  // line in type 2.
  Set(2, 1 | 8, u"ab\n");
  EXPECT_AT(0, 1, 38);
  // Lines are placed one by one: the second, wider line centred apart.
  Set(2, 3 | 4, u"a\nabcd\n\tb");
  ASSERT_EQ(Count(), 6u);
  EXPECT_AT(0, 45 + 1, 0);
  EXPECT_AT(1, 30 + 1, 12);
  EXPECT_AT(5, 45 + 1, 24);  // the tab is dropped
  // Bottom alignment in type 3 stacks the lines up from the bottom.
  Set(3, 1 | 8, u"a\nb");
  EXPECT_AT(0, 1, 26);
  EXPECT_AT(1, 1, 38);
  // Text made only of line feeds gives no glyphs.
  Set(3, 5, u"\n\n");
  EXPECT_EQ(Count(), 0u);
}

TEST_F(Layout, NarrowTextIsOneLineWithoutMarkup) {
  text->SetFormatterType(3);
  text->SetAlign(5);
  text->SetText("a%%b\nc\x01\xE9", 0);
  ASSERT_EQ(Count(), 5u);  // a % % b c: the control byte and 0xE9 go
  EXPECT_AT(1, 11, 0);
  EXPECT_AT(4, 41, 0);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Colour(i), 0xFF102030u);
  // A narrow text given to the wrapping kind stays on one line as well.
  text->SetAlign(1 | 4 | 16);
  text->SetText("aaaa bbbb cccc dddd", 0);
  EXPECT_EQ(Count(), 19u);
  EXPECT_AT(18, 181, 0);
  text->SetText(static_cast<const char*>(nullptr), 0);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(Layout, WordWrapFillsLinesAsWideAsTheBox) {
  Set(4, 1 | 4 | 16, u"aaaa bbbb cccc");
  ASSERT_EQ(Count(), 12u);  // the spaces between words go
  EXPECT_AT(0, 1, 0);
  EXPECT_AT(4, 51, 0);  // 50 + 40 + 10 is not below 100, but 50 + 40 is
  EXPECT_AT(8, 1, 12);
  // Centred: the first line is 90 wide, the second 40.
  Set(4, 3 | 4 | 16, u"aaaa bbbb cccc");
  EXPECT_AT(0, 6, 0);
  EXPECT_AT(4, 56, 0);
  EXPECT_AT(8, 31, 12);
  // Right and bottom: total height 24.
  Set(4, 2 | 8 | 16, u"aaaa bbbb cccc");
  EXPECT_AT(0, 11, 26);
  EXPECT_AT(8, 61, 38);
  // Centred vertically.
  Set(4, 1 | 12 | 16, u"aaaa bbbb cccc");
  EXPECT_AT(0, 1, 13);
  // A word wider than the box stands alone; the next word starts a new line.
  Set(4, 5 | 16, u"aaaaaaaaaaaa b c");
  ASSERT_EQ(Count(), 14u);
  EXPECT_AT(0, 1, 0);
  EXPECT_AT(12, 1, 12);
  EXPECT_AT(13, 21, 12);
  // A blank line between two words, as high as the tallest word so far.
  Set(4, 5 | 16, u"one\n\ntwo");
  ASSERT_EQ(Count(), 6u);
  EXPECT_AT(3, 1, 24);
  Set(4, 5 | 16, u"%s2%one%us%\n\ntwo");
  EXPECT_AT(3, 1, 48);
  // Spaces that end no word stay: a double space, a closing space.
  Set(4, 5 | 16, u"a  b ");
  EXPECT_EQ(Count(), 4u);
  EXPECT_AT(1, 21, 0);  // the second space begins the word " b "
  EXPECT_AT(2, 31, 0);
}

TEST_F(Layout, WordWrapKeepsEachGlyphsOwnAttributes) {
  Set(4, 5 | 16, u"%cFF0000FF%red %cFF00FF00%green");
  ASSERT_EQ(Count(), 8u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Colour(i), 0xFF0000FFu) << i;
  for (std::uint32_t i = 3; i < 8; ++i) EXPECT_EQ(Colour(i), 0xFF00FF00u) << i;
  EXPECT_AT(3, 41, 0);
  // A line feed at the very end, after scaled glyphs, reads no attribute
  // beyond the last glyph.
  Set(4, 5 | 16, u"%s2%ab\n");
  ASSERT_EQ(Count(), 2u);
  EXPECT_AT(1, 22, 0);
  Set(4, 5 | 16, u"%s3%\n");
  EXPECT_EQ(Count(), 0u);
  // The box offsets the words; the sprite's offset does not.
  host->SetLocalBounds(math::vector2(10.0f, 20.0f), math::vector2(110.0f, 70.0f));
  text->Move(math::vector2(7.0f, 7.0f));
  Set(4, 5 | 16, u"ab cd");
  EXPECT_AT(0, 11, 20);
  EXPECT_AT(2, 41, 20);
}

TEST_F(Layout, AMissingLetterIsABoxInItsColour) {
  plain->letters.erase(u'?');
  Set(3, 5, u"a\u4E00%s2%?%us%b");
  ASSERT_EQ(Count(), 4u);
  // 2 before, 6 x 10, 2 after.
  EXPECT_AT(1, 12, 0);
  EXPECT_FLOAT_EQ(Rect(1).max.x, 18.0f);
  EXPECT_FLOAT_EQ(Rect(1).max.y, 10.0f);
  EXPECT_AT(2, 24, 0);
  EXPECT_FLOAT_EQ(Rect(2).max.x, 36.0f);
  EXPECT_FLOAT_EQ(Rect(2).max.y, 20.0f);
  EXPECT_AT(3, 41, 0);
  const Quad& box = text->GetGlyphQuads()[1];
  // Drawn with a white texel of its own, not with the texture bound before.
  EXPECT_NE(box.texture, kNoTexture);
  EXPECT_NE(box.texture, plain->texture);
  EXPECT_EQ(box.texture, plain->GetBlankTexture());
  EXPECT_FLOAT_EQ(box.v[3].u, 0.0f);
  EXPECT_FLOAT_EQ(box.v[3].v, 0.0f);
  EXPECT_EQ(Colour(1), 0xFF102030u);
  // A missing letter is measured as 10 wide, plus its x offset.
  Set(3, 2 | 4, u"%px3%\u4E00");
  EXPECT_AT(0, 100 - 13 + 2 + 3, 0);
}

TEST_F(Layout, KindsNullTextsAndUnknownTypes) {
  text->SetFont(0);
  EXPECT_EQ(CreateTextFormatter(text, 0), nullptr);
  EXPECT_EQ(CreateTextFormatter(text, 6), nullptr);
  for (int type = 1; type <= 5; ++type) {
    TextFormatter* f = CreateTextFormatter(text, type);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), type);
    EXPECT_EQ(f->GetDefaultFont(), plain);
    delete f;
  }
  // The zone kind lays out no wide text, but narrow text still.
  Set(5, 5, u"ab");
  EXPECT_EQ(Count(), 0u);
  text->SetText("ab", 0);
  EXPECT_EQ(Count(), 2u);
  // A null text gives no glyphs in every kind.
  for (int type = 1; type <= 5; ++type) {
    Set(type, 5, u"ab");
    text->SetText(static_cast<const char16_t*>(nullptr), 0);
    EXPECT_EQ(Count(), 0u) << type;
    EXPECT_EQ(text->GetVisibleGlyphCount(), 0u);
  }
  // A type that no formatter has falls back to the default at once.
  text->SetFormatterType(9);
  EXPECT_EQ(text->GetFormatterType(), 3);
  text->SetAlign(5);
  text->SetText(u"ab", 0);
  ASSERT_NE(text->GetFormatter(), nullptr);
  EXPECT_EQ(text->GetFormatter()->GetType(), 3);
  EXPECT_EQ(Count(), 2u);
}

TEST_F(Layout, ATextWithoutAnOwnerStandsAtTheOrigin) {
  SpriteText lone(nullptr, 0);
  EXPECT_EQ(lone.GetLayer(true), 0);
  lone.SetAlign(2 | 8);
  lone.SetText(u"ab", 0);
  ASSERT_EQ(lone.GetGlyphCount(), 2u);
  EXPECT_FLOAT_EQ(lone.GetGlyphRects()[0].min.x, -20.0f + 1.0f);
  EXPECT_FLOAT_EQ(lone.GetGlyphRects()[0].min.y, -12.0f);
  lone.SetAlign(16 | 5);
  lone.SetText(u"ab cd", 0);
  EXPECT_EQ(lone.GetGlyphCount(), 4u);
  EXPECT_FLOAT_EQ(lone.GetGlyphRects()[2].min.y, 12.0f);  // no room: a line each
}

}  // namespace
