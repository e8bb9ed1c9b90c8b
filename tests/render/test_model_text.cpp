// A model's text: the text sprite made on first use above the subtree's
// layers, "$ID_" keys through the application's string table, wide and
// narrow texts, clearing, and the text kept when the definition changes.
#include <gtest/gtest.h>

#include <string>

#include "framework/StringTable.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteImage.h"
#include "tests/render/TextFixture.h"

namespace {

using texttest::TextTest;

class ModelTexts : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (HasFatalFailure()) return;
    Start();
    if (HasFatalFailure()) return;
    AddPlainFont("plain", Printable());
  }
  static Sprite* AddImage(Model* m, int layer) {
    Sprite* s = m->AddSprite(&SpriteImage::Create);
    s->SetLayer(layer);
    return s;
  }
};

TEST_F(ModelTexts, TheTextComesAboveTheModelsSprites) {
  Model* m = Model::Create(gfx->GetRoot());
  AddImage(m, 3);
  AddImage(m, 7);
  EXPECT_EQ(m->GetTextSprite(), nullptr);
  SpriteText* t = m->GetOrCreateText();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetLayer(true), 9);
  EXPECT_EQ(m->GetTextSprite(), t);
  EXPECT_EQ(m->GetOrCreateText(), t);  // made once
  EXPECT_EQ(m->GetSpriteCount(), 3);
  EXPECT_EQ(m->GetSprite(2), t);
  EXPECT_EQ(t->GetFlags() & 0x0F00u, 0x0F00u);  // shown in every button state
  // The whole subtree counts: a child's layer 12 puts the text on 14.
  Model* parent = Model::Create(gfx->GetRoot());
  AddImage(parent, 5);
  Model* child = Model::Create(parent);
  AddImage(child, 12);
  EXPECT_EQ(parent->GetOrCreateText()->GetLayer(true), 14);
  // A model without sprites or definition counts as layer 1.
  EXPECT_EQ(Model::Create(gfx->GetRoot())->GetOrCreateText()->GetLayer(true), 3);
  // Two above the top of the layer range is the top.
  Model* top = Model::Create(gfx->GetRoot());
  AddImage(top, 2147483647);
  EXPECT_EQ(top->GetOrCreateText()->GetLayer(true), 2147483647);
  EXPECT_EQ(SpriteText(top, 0).GetLayer(true), 2147483647);
}

TEST_F(ModelTexts, NarrowWideAndKeyedTexts) {
  WriteData("en.txt", Utf16File(u"ID_TITLE;Kestrune|Puzzle\nID_TAG;%s2%x\n"));
  ASSERT_TRUE(GetStringTable()->LoadLocalisation("en.txt"));
  Model* m = AddHost();
  m->SetText("$ID_TITLE");
  SpriteText* t = m->GetOrCreateText();
  // The table's text is wide, and its bar became a line feed.
  EXPECT_EQ(t->GetGlyphCount(), 14u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[8].min.y, 12.0f);
  m->SetText("$ID_TAG");
  ASSERT_EQ(t->GetGlyphCount(), 1u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[0].max.x - t->GetGlyphRects()[0].min.x, 16.0f);
  // A key the table lacks shows the key, without the '$'.
  m->SetText("$ID_NOPE");
  EXPECT_EQ(t->GetGlyphCount(), 7u);
  // Other texts are narrow: their tags and line feeds stay characters.
  m->SetText("ID_TITLE%s2%\nb");
  EXPECT_EQ(t->GetGlyphCount(), 13u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[12].min.y, 0.0f);
  m->SetText("$ID");
  EXPECT_EQ(t->GetGlyphCount(), 3u);
  m->SetWideText(u"a%s2%b\nc");
  EXPECT_EQ(t->GetGlyphCount(), 3u);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[2].min.y, 24.0f);
  m->SetText(nullptr);
  EXPECT_EQ(t->GetGlyphCount(), 0u);
  m->SetWideText(u"abc");
  m->ClearText();
  EXPECT_EQ(t->GetGlyphCount(), 0u);
  EXPECT_EQ(m->GetTextSprite(), t);
  // Clearing a model that has no text makes none.
  Model* bare = AddHost();
  bare->ClearText();
  EXPECT_EQ(bare->GetTextSprite(), nullptr);
  EXPECT_EQ(bare->GetSpriteCount(), 0);
}

TEST_F(ModelTexts, TheTextOutlivesAChangeOfDefinition) {
  Model* m = AddHost();
  m->SetWideText(u"ab");
  SpriteText* t = m->GetOrCreateText();
  ModelDefinition d;
  d.images = new ImageRecord[2];
  d.imageCount = 2;
  d.images[0].w = 30;
  d.images[0].h = 10;
  d.images[0].sort = 4;
  d.images[1].w = 5;
  d.images[1].h = 5;
  d.bounds = new math::rect(0.0f, 0.0f, 80.0f, 40.0f);
  d.layer = 20;
  ASSERT_TRUE(m->SetModel(&d, 0));
  EXPECT_EQ(m->GetTextSprite(), t);
  EXPECT_EQ(m->GetSpriteCount(), 3);
  EXPECT_EQ(m->GetSprite(0), t);  // kept ones first, new sprites after
  EXPECT_EQ(t->GetLayer(true), 20);  // the definition's layer
  EXPECT_EQ(t->GetGlyphCount(), 2u);
  // The next text is placed in the definition's box.
  t->SetAlign(2 | 8);
  m->SetWideText(u"ab");
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[0].min.x, 60.0f + 1.0f);
  EXPECT_FLOAT_EQ(t->GetGlyphRects()[0].min.y, 28.0f);
  ASSERT_TRUE(m->SetModelById(-1));
  EXPECT_EQ(m->GetSpriteCount(), 1);
  EXPECT_EQ(m->GetTextSprite(), t);
  EXPECT_EQ(t->GetGlyphCount(), 2u);
  // Removing the text sprite by hand forgets it; the next text makes a new one.
  EXPECT_TRUE(m->RemoveSprite(t));
  EXPECT_EQ(m->GetTextSprite(), nullptr);
  m->SetWideText(u"abc");
  ASSERT_NE(m->GetTextSprite(), nullptr);
  EXPECT_EQ(m->GetOrCreateText()->GetGlyphCount(), 3u);
  ReleaseModelDefinition(d);
}

}  // namespace
