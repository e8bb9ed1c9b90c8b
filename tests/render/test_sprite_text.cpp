// Text sprites: fonts by id and name, formatter types, visible glyphs,
// offset, rotation, scale and pixel snap, layers and depth keys, colours as
// drawn, replaced fonts, and the caret effect of the edit box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/text/TextEdit.h"
#include "render/text/TextFormatter.h"
#include "tests/render/TextFixture.h"

namespace {

using texttest::TextTest;

// A node whose sprites reach up to a given layer.
struct LayeredNode : TransformNode {
  int highest = 0;
  explicit LayeredNode(int h) : TransformNode("layered"), highest(h) {}
  int GetLayer(bool lowest, bool) const override { return lowest ? -1 : highest; }
};

class SpriteTexts : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (HasFatalFailure()) return;
    Start();
  }
  void WithFonts() {
    plain = AddPlainFont("plain", Printable());
    second = AddPlainFont("second", Printable(), 6, 0, 0, 8);
  }
  // The quads drawn in one frame, in the order drawn.
  std::vector<QuadVertex> Frame() {
    rec->ClearCalls();
    gfx->Render();
    std::vector<QuadVertex> out;
    for (const d3dtest::Call* c : rec->CallsOf(d3dtest::Op::DrawIndexedPrimitive)) {
      if (!c->draw) continue;
      const std::size_t n = c->draw->vertices.size() / sizeof(QuadVertex);
      const auto* v = reinterpret_cast<const QuadVertex*>(c->draw->vertices.data());
      out.insert(out.end(), v, v + n);
    }
    return out;
  }

  gfxFont* plain = nullptr;
  gfxFont* second = nullptr;
};

TEST_F(SpriteTexts, FontsByIdAndByName) {
  WithFonts();
  Model* h = AddHost();
  SpriteText* t = h->GetOrCreateText();
  EXPECT_EQ(t->GetFontId(), 0u);
  EXPECT_EQ(t->GetFont(), nullptr);  // looked up by the first text
  t->SetText(u"a", 0);
  EXPECT_EQ(t->GetFont(), plain);
  t->SetFontByName("second");
  EXPECT_EQ(t->GetFontId(), 1u);
  EXPECT_EQ(t->GetFont(), second);
  // A name that no font has selects the first font.
  t->SetFontByName("nothing");
  EXPECT_EQ(t->GetFont(), plain);
  t->SetFontByName("second");
  t->SetFontByName(nullptr);
  EXPECT_EQ(t->GetFontId(), 0u);
  EXPECT_EQ(t->GetFont(), plain);
  t->SetFont(7);
  EXPECT_EQ(t->GetFont(), nullptr);
  // With the font null the next text looks id 7 up again, finds nothing
  // and changes nothing.
  t->SetText(u"abc", 0);
  EXPECT_EQ(t->GetGlyphCount(), 1u);
  t->SetFont(1);
  t->SetText(u"abc", 0);
  EXPECT_EQ(t->GetGlyphCount(), 3u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[1].min.x, 6.0f);
}

TEST_F(SpriteTexts, WithoutAnyFontATextDoesNothing) {
  SpriteText* t = AddHost()->GetOrCreateText();
  t->SetText(u"abc", 0);
  t->SetText("abc", 0);
  EXPECT_EQ(t->GetGlyphCount(), 0u);
  EXPECT_EQ(t->GetFormatter(), nullptr);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(SpriteTexts, ExpandSwitchesToWordWrapForGood) {
  WithFonts();
  SpriteText* t = AddHost()->GetOrCreateText();
  t->SetText(u"aaaa bbbb cccc", 0);
  EXPECT_EQ(t->GetFormatter()->GetType(), 3);
  EXPECT_EQ(t->GetGlyphCount(), 14u);
  t->SetAlign(1 | 16);
  EXPECT_EQ(t->GetFormatter()->GetType(), 3);  // only at the next text
  t->SetText(u"aaaa bbbb cccc", 0);
  EXPECT_EQ(t->GetFormatter()->GetType(), 4);
  EXPECT_EQ(t->GetGlyphCount(), 12u);
  t->SetAlign(5);
  t->SetText(u"aaaa bbbb cccc", 0);
  EXPECT_EQ(t->GetFormatter()->GetType(), 4);
  EXPECT_EQ(t->GetAlign(), 5u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[8].min.y, 12.0f);
}

TEST_F(SpriteTexts, VisibleGlyphsAreTheOnesDrawn) {
  WithFonts();
  SpriteText* t = AddHost()->GetOrCreateText();
  t->SetText(u"abcde", 0);
  EXPECT_EQ(t->GetVisibleGlyphCount(), 5u);
  EXPECT_EQ(Frame().size(), 5u * 4u);
  EXPECT_TRUE(t->SetVisibleGlyphCount(3));
  EXPECT_EQ(Frame().size(), 3u * 4u);
  EXPECT_FALSE(t->SetVisibleGlyphCount(9));
  EXPECT_EQ(t->GetVisibleGlyphCount(), 5u);
  EXPECT_EQ(Frame().size(), 5u * 4u);
  EXPECT_TRUE(t->SetVisibleGlyphCount(0));
  EXPECT_TRUE(Frame().empty());
  // A new text shows every glyph again.
  t->SetText(u"ab", 0);
  EXPECT_EQ(t->GetVisibleGlyphCount(), 2u);
}

TEST_F(SpriteTexts, DrawnColoursGoThroughTheModelAndTheFade) {
  WithFonts();
  Model* h = AddHost();
  SpriteText* t = h->GetOrCreateText();
  t->SetColor(0xFF102030u);
  t->SetText(u"a%c80FF0000%b", 0);
  std::vector<QuadVertex> v = Frame();
  ASSERT_EQ(v.size(), 8u);
  // White on white loses one step per channel: (c x 255) >> 8.
  EXPECT_EQ(v[0].color, 0xFF0F1F2Fu);
  EXPECT_EQ(v[4].color, 0x80FE0000u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(v[i].color, v[0].color);
  // A fadeable model's text is dimmed with the screen.
  h->SetFadeable(true);
  gfx->SetBrightnessMin();
  v = Frame();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[4].color, 0x80000000u | (((0xFEu * 119u) / 256u) << 16));
}

TEST_F(SpriteTexts, PlacedThroughTheOwnersMatrixWithOffsetAndSnap) {
  WithFonts();
  Model* h = AddHost();
  SpriteText* t = h->GetOrCreateText();
  t->SetText(u"ab", 0);
  h->SetPosition(math::vector2(10.6f, 3.3f));
  std::vector<QuadVertex> v = Frame();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FLOAT_EQ(v[0].x, 1.0f + 10.6f + 0.5f);
  EXPECT_FLOAT_EQ(v[0].y, 3.3f + 0.5f);
  EXPECT_FLOAT_EQ(v[3].x, 9.0f + 10.6f + 0.5f);
  EXPECT_FLOAT_EQ(v[3].y, 12.0f + 3.3f + 0.5f);
  t->SetPixelSnap(1);
  v = Frame();
  EXPECT_FLOAT_EQ(v[0].x, 11.5f);
  EXPECT_FLOAT_EQ(v[0].y, 3.5f);
  EXPECT_FLOAT_EQ(v[3].x, 19.5f);
  // Moving the offset moves every glyph by the difference.
  t->Move(math::vector2(5.0f, 2.0f));
  t->Move(math::vector2(4.0f, 1.0f));
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[1].min.x, 15.0f);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[1].min.y, 1.0f);
  EXPECT_FLOAT_EQ(t->GetOffset().x, 4.0f);
  // SetTransform places the quads as well.
  math::matrix3 world(true);
  world.SetTranslation(math::vector2(100.0f, 50.0f));
  t->SetPixelSnap(0);
  t->SetTransform(world);
  EXPECT_FLOAT_EQ(t->GetGlyphQuads()[0].v[0].x, 5.0f + 100.0f + 0.5f);
  EXPECT_FLOAT_EQ(t->GetGlyphQuads()[0].v[0].y, 1.0f + 50.0f + 0.5f);
}

TEST_F(SpriteTexts, RotationAndScaleTurnAboutTheMiddleOfTheBox) {
  WithFonts();
  Model* h = AddHost(100.0f, 50.0f);
  SpriteText* t = h->GetOrCreateText();
  const math::matrix3 none = t->BuildMatrix();
  const math::vector2 p = math::vector2(3.0f, 4.0f) * none;
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  t->SetRotation(static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(t->GetRotation(), static_cast<float>(M_PI / 2));
  const math::matrix3 m = t->BuildMatrix();
  const math::vector2 c = math::vector2(50.0f, 25.0f) * m;
  EXPECT_NEAR(c.x, 50.0f, 1e-4);
  EXPECT_NEAR(c.y, 25.0f, 1e-4);
  const math::vector2 top = math::vector2(50.0f, 0.0f) * m;
  EXPECT_NEAR(top.x, 75.0f, 1e-4);
  EXPECT_NEAR(top.y, 25.0f, 1e-4);
  t->SetRotation(0.0f);
  t->SetScale(2.0f);
  const math::vector2 corner = math::vector2(0.0f, 0.0f) * t->BuildMatrix();
  EXPECT_NEAR(corner.x, -50.0f, 1e-4);
  EXPECT_NEAR(corner.y, -25.0f, 1e-4);
  // The drawn glyph follows: "a" at (1, 0)-(9, 12) becomes (-48, -25)-(-32, -1).
  t->SetText(u"a", 0);
  std::vector<QuadVertex> v = Frame();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0].x, -48.0f + 0.5f, 1e-4);
  EXPECT_NEAR(v[3].y, -1.0f + 0.5f, 1e-4);
  // Without an owner there is nothing to turn about.
  SpriteText lone(nullptr, 0);
  lone.SetRotation(1.0f);
  lone.SetScale(3.0f);
  const math::vector2 q = math::vector2(3.0f, 4.0f) * lone.BuildMatrix();
  EXPECT_FLOAT_EQ(q.x, 3.0f);
  EXPECT_FLOAT_EQ(q.y, 4.0f);
}

TEST_F(SpriteTexts, LayersAndDepthKeys) {
  LayeredNode owner(7);
  SpriteText t(&owner, 0);
  EXPECT_EQ(t.GetLayer(true), 9);
  EXPECT_EQ(t.GetLayer(false), 9);
  EXPECT_FALSE(t.IsModelSprite());
  math::matrix3 world(true);
  world.SetTranslation(math::vector2(0.0f, 310.7f));
  t.SetTransform(world);
  EXPECT_EQ(t.GetLayer(false), 9);  // not dynamic: the key is the layer
  owner.SetDynamic(true, false);
  t.SetTransform(world);
  EXPECT_EQ(t.GetLayer(false), 319);
  owner.SetDynamic(false, false);
  t.SetLayer(4);
  t.SetFlags(Sprite::FLAG_SORT_BY_Y);
  t.SetTransform(world);
  EXPECT_EQ(t.GetLayer(false), 314);
}

TEST_F(SpriteTexts, AReplacedFontStaysDrawableForTextsThatHoldIt) {
  WithFonts();
  SpriteText* t = AddHost()->GetOrCreateText();
  t->SetText(u"ab", 0);
  gfxFont* old = t->GetFont();
  ASSERT_EQ(old, plain);
  AddPlainFont("plain", Printable(), 4, 0, 0, 4);
  EXPECT_EQ(t->GetFont(), old);
  EXPECT_EQ(Frame().size(), 8u);
  t->SetText(u"abc", 0);
  EXPECT_EQ(t->GetGlyphCount(), 3u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[1].min.x, 11.0f);
  // Looked up again, id 0 is now the font "second".
  t->SetFont(0);
  EXPECT_EQ(t->GetFont(), second);
}

// --- the caret --------------------------------------------------------------------

std::int64_t g_now = 0;
std::int64_t Clock() { return g_now; }

class Caret : public SpriteTexts {
 protected:
  void SetUp() override {
    SpriteTexts::SetUp();
    if (HasFatalFailure()) return;
    WithFonts();
    text = AddHost()->GetOrCreateText();
    platformtest::SetClock(&Clock, 1000);
  }
  void TearDown() override {
    platformtest::SetClock(nullptr, 0);
    SpriteTexts::TearDown();
  }
  // Steps the timer until the blink is in the wanted half.
  void Blink(bool on) {
    Timer* timer = Timer::Instance();
    for (int i = 0; i < 200 && timer->IsBlinkOn() != on; ++i) {
      g_now += 50;
      timer->Update();
    }
    ASSERT_EQ(timer->IsBlinkOn(), on);
  }
  float Centre(int i) const {
    const math::rect& r = text->GetGlyphRects()[i];
    return (r.min.x + r.max.x) / 2.0f;
  }

  SpriteText* text = nullptr;
};

TEST_F(Caret, AtBothEndsOfTheText) {
  // a, b a little lower, and the caret '|'.
  text->SetText(u"a%py3%b%uy%|", 0);
  ASSERT_EQ(text->GetGlyphCount(), 3u);
  const math::rect a = text->GetGlyphRects()[0];
  const math::rect b = text->GetGlyphRects()[1];
  auto* edit = new TextEdit(text);
  EXPECT_EQ(text->GetEffect(), edit);
  edit->SetCursor(2);  // after the last character
  const math::rect& caret = text->GetGlyphRects()[2];
  EXPECT_FLOAT_EQ(Centre(2), b.max.x);
  EXPECT_FLOAT_EQ(caret.min.y, b.min.y);
  EXPECT_FLOAT_EQ(caret.GetWidth(), 8.0f);
  EXPECT_FLOAT_EQ(caret.GetHeight(), 12.0f);
  edit->SetCursor(0);
  EXPECT_FLOAT_EQ(Centre(2), a.min.x);
  EXPECT_FLOAT_EQ(caret.min.y, b.min.y);  // sideways only
  edit->SetCursor(1);
  EXPECT_FLOAT_EQ(Centre(2), b.min.x);
  // A cursor outside the text leaves the caret where it stands.
  edit->SetCursor(7);
  EXPECT_FLOAT_EQ(Centre(2), b.min.x);
  edit->SetCursor(-1);
  EXPECT_FLOAT_EQ(Centre(2), b.min.x);
  EXPECT_EQ(edit->GetCursor(), -1);
}

TEST_F(Caret, BlinksEveryOtherHalfSecond) {
  text->SetText(u"ab|", 0);
  auto* edit = new TextEdit(text);
  edit->SetCursor(0);
  Blink(true);
  EXPECT_EQ(Frame().size(), 3u * 4u);
  Blink(false);
  EXPECT_EQ(Frame().size(), 2u * 4u);
  EXPECT_EQ(text->GetVisibleGlyphCount(), 2u);
  Blink(true);
  EXPECT_EQ(Frame().size(), 3u * 4u);
  // The caret placed at a draw reaches its quad at the next one.
  text->SetText(u"ab|", 0);
  edit->SetCursor(5);
  EXPECT_FLOAT_EQ(Centre(2), 25.0f);
  Frame();
  edit->SetCursor(2);
  const std::vector<QuadVertex> v = Frame();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ((v[8].x + v[9].x) / 2.0f - 0.5f, 19.0f);
}

TEST_F(Caret, AnEmptyTextHasNoCaretToHide) {
  text->SetText(u"", 0);
  auto* edit = new TextEdit(text);
  edit->SetCursor(0);
  Blink(false);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(text->GetVisibleGlyphCount(), 0u);
  Blink(true);
  EXPECT_TRUE(Frame().empty());
  // The caret alone, as a cursor at 0 in an empty edit box shows it.
  text->SetText(u"|", 0);
  edit->SetCursor(0);
  const float c = Centre(0);
  Blink(true);
  EXPECT_EQ(Frame().size(), 4u);
  EXPECT_FLOAT_EQ(Centre(0), c);
  Blink(false);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(Caret, TheTextOwnsItsEffect) {
  text->SetText(u"ab|", 0);
  // Deleting the effect first leaves the text without one.
  auto* first = new TextEdit(text);
  delete first;
  EXPECT_EQ(text->GetEffect(), nullptr);
  EXPECT_EQ(Frame().size(), 12u);
  // A second effect takes the place of the first, which goes.
  new TextEdit(text);
  auto* second = new TextEdit(text);
  EXPECT_EQ(text->GetEffect(), second);
  EXPECT_EQ(second->GetGlyphCount(), 3u);
  EXPECT_EQ(second->GetGlyphQuads(), text->GetGlyphQuads());
  EXPECT_EQ(second->GetGlyphRects(), text->GetGlyphRects());
  // An effect without a text reads nothing.
  TextEdit loose(nullptr);
  loose.SetCursor(1);
  loose.Apply();
  EXPECT_EQ(loose.GetGlyphCount(), 0u);
  EXPECT_EQ(loose.GetGlyphRects(), nullptr);
  // The host's text goes at teardown and takes the second effect with it.
}

}  // namespace
