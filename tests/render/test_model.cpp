// The model node: definitions taken and dropped (keeping sprites of its
// own), colour modes with inherited alpha, colour arithmetic, layers, blend,
// hit tests with a zone, with bounds and with a mask, morph points, named
// points, and definitions that stay put while the table grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Senszone.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "render/scene/SpriteAnim.h"
#include "render/scene/SpriteAnimArray.h"
#include "render/scene/SpriteImage.h"
#include "render/scene/SpriteMorph.h"
#include "tests/render/ModelFixture.h"

namespace {

// A sprite the model did not build from its definition, as the text sprite
// is: it survives SetModel.
struct OwnSprite : Sprite {
  // The owner is handed straight to Sprite and may be null: one test builds such a sprite on the
  // stack with no owner.
  explicit OwnSprite(TransformNode* owner) : Sprite(owner) {}
  // Has the shape Model::AddSprite takes, a function from the owning model to a new heap sprite,
  // so tests pass it by address just as they pass SpriteImage::Create.
  static Sprite* Create(Model* owner) { return new OwnSprite(owner); }
  // This answer sets the sprite apart from those built out of a definition, and the tests rely on
  // it to stay at index 0 through several changes of model.
  bool IsModelSprite() const override { return false; }
  void Draw() override { DrawQuad(); }
  void SetTransform(const math::matrix3& m) override { UpdateVertices(m); }
  // Keeps the pointer itself and not what it points to, so a test can only compare addresses and
  // the value need not outlive the call.
  void Special(int kind, const void* value) override { specials.push_back({kind, value}); }
  std::vector<std::pair<int, const void*>> specials;
};

// A node that takes colour calls and tells what it received.
struct ColorProbe : TransformNode {
  // Records the raw arguments and does not call the base class, so the probe's own colour stays as
  // it was and only the forwarded call is seen.
  void SetColor(std::uint32_t argb, int mode) override { calls.push_back({argb, mode}); }
  std::vector<std::pair<std::uint32_t, int>> calls;
};

// Fixture for all the tests below: each one starts with the graphics object opened and builds its
// own models on it.
class Models : public modeltest::ModelFixture {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before Open, which works on what it prepared.
    ModelFixture::SetUp();
    Open();
  }
  // Adds an image sprite that has no definition and no texture, which is enough for tests of
  // layers, blend and colour. Layers need not be distinct; the blend defaults to 0.
  Sprite* AddImage(Model* m, int layer, std::uint32_t blend = 0) {
    Sprite* s = m->AddSprite(&SpriteImage::Create);
    s->SetLayer(layer);
    s->SetBlend(blend);
    return s;
  }
};

TEST_F(Models, AlphaModeSetsTheFactorAndChildrenInheritIt) {
  Model* parent = Model::Create(nullptr);
  Model* child = Model::Create(parent);
  Model* own = Model::Create(parent);
  // Must come before the parent's SetColor: with inheritance off this child neither receives that
  // call nor takes the parent's alpha at the next frame, so it stays opaque white throughout.
  own->SetInheritColor(false, false);
  parent->SetColor(0x80FFFFFFu, 1);
  EXPECT_EQ(parent->GetColor(), 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(parent->GetAlphaFactor(), 128.0f / 255.0f);
  EXPECT_EQ(child->GetColor(), 0x80FFFFFFu);  // the same call reached it
  EXPECT_EQ(own->GetColor(), 0xFFFFFFFFu);
  // Inherited alpha is worked out during the frame, not in SetColor, which is why the child still
  // reads 0x80 above and 0x40 only after this call.
  gfx->Render();
  // Next frame: own factor times the parent's alpha, 128/255 x 128 = 64.25.
  EXPECT_EQ(parent->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(child->GetColor(), 0x40FFFFFFu);
  EXPECT_EQ(own->GetColor(), 0xFFFFFFFFu);
}

TEST_F(Models, ColourModesTakeTheirBytesAndPassTheCallOn) {
  Model* m = Model::Create(nullptr);
  auto* probe = new ColorProbe();
  // The probe is attached before the first SetColor, so that call is counted too.
  probe->SetParent(m);
  m->SetColor(0x80FFFFFFu, 2);
  // The cases run in order on one model, each starting from the colour the last one left. Mode 0
  // takes red, green and blue and keeps alpha, mode 1 takes alpha alone, mode 2 takes all four
  // bytes, and other modes change nothing. So 0x80FFFFFF becomes 0x80345678, then 0x33345678.
  struct Case {
    std::uint32_t argb;
    int mode;
    std::uint32_t want;
    float factor;
  } cases[] = {
      {0x12345678u, 0, 0x80345678u, 128.0f / 255.0f},
      {0x33000000u, 1, 0x33345678u, 0x33 / 255.0f},
      {0xC0ABCDEFu, 2, 0xC0ABCDEFu, 0xC0 / 255.0f},
      {0x00000000u, 3, 0xC0ABCDEFu, 0xC0 / 255.0f},
      {0xFFFFFFFFu, -1, 0xC0ABCDEFu, 0xC0 / 255.0f},
  };
  for (const Case& c : cases) {
    m->SetColor(c.argb, c.mode);
    EXPECT_EQ(m->GetColor(), c.want) << c.mode;
    EXPECT_FLOAT_EQ(m->GetAlphaFactor(), c.factor) << c.mode;
    ASSERT_FALSE(probe->calls.empty());
    // Even a mode that leaves this model's colour alone is passed to the children, with the
    // original arguments and not the merged colour.
    EXPECT_EQ(probe->calls.back(), std::make_pair(c.argb, c.mode));
  }
  // One call from the opening SetColor and five from the cases: each call arrives exactly once.
  EXPECT_EQ(probe->calls.size(), 6u);
}

TEST_F(Models, ColoursAreMultipliedChannelByChannel) {
  Model* m = Model::Create(nullptr);
  // Red, green and blue are multiplied and divided by 256, so 255 x 255 gives 254 and 128 x 255
  // gives 127. Alpha is scaled by 255 instead and loses nothing against 0xFF: 0x80 stays 0x80, and
  // 0x80 by 0x80 gives 0x40.
  struct Case {
    std::uint32_t model, colour, want;
  } cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFEFEFEu},  // white on white loses one step
      {0x80FF8040u, 0xFFFFFFFFu, 0x80FE7F3Fu},
      {0x80FF8040u, 0x80FF8000u, 0x40FE4000u},
      {0xFFFFFFFFu, 0x00FFFFFFu, 0x00FEFEFEu},
  };
  for (const Case& c : cases) {
    m->SetColor(c.model, 2);
    EXPECT_EQ(m->ModulateColor(c.colour), c.want) << std::hex << c.model << " " << c.colour;
  }
  m->SetColor(0x80FFFFFFu, 2);
  // Here all four channels, alpha included, are multiplied by the model's alpha and divided by
  // 256: 255 x 128 / 256 is 127, or 0x7F, and 0x80 becomes 0x40. Alpha therefore ends one lower
  // than ModulateColor would leave it.
  EXPECT_EQ(m->PremultiplyAlpha(0xFF804020u), 0x7F402010u);

  // Drawing passes each sprite's colour through the model's.
  m->SetFadeable(false);
  Sprite* s = AddImage(m, 0);
  s->SetColor(0xFFFFFFFFu);
  m->SetColor(0xFF808080u, 2);
  // The queue is emptied before the frame so that the count covers this one draw only.
  gfx->queued.clear();
  gfx->Render();
  ASSERT_EQ(gfx->queued.size(), 1u);
  EXPECT_EQ(gfx->queued[0].v[0].color, 0xFF7F7F7Fu);
  // A sprite of no alpha is still collected and drawn.
  m->SetColor(0x00FFFFFFu, 2);
  gfx->queued.clear();
  gfx->Render();
  EXPECT_EQ(gfx->queued.size(), 1u);
}

TEST_F(Models, LayersMoveTogetherAndKeepTheirDistances) {
  Model* m = Model::Create(nullptr);
  // The first argument picks the lowest layer when true and the highest when false; the second
  // includes the child nodes. With neither sprites nor a definition the answers are the fixed
  // values -1 and 1.
  EXPECT_EQ(m->GetLayer(true, false), -1);
  EXPECT_EQ(m->GetLayer(false, false), 1);
  Sprite* a = AddImage(m, 3);
  Sprite* b = AddImage(m, 7);
  EXPECT_EQ(m->GetLayer(true, false), 3);
  EXPECT_EQ(m->GetLayer(false, false), 7);
  // Sets the lowest layer to 10 by shifting every sprite by the same amount: 3 to 10 is +7, so 7
  // becomes 14.
  m->SetLayer(10, true, false);
  EXPECT_EQ(a->GetLayer(true), 10);
  EXPECT_EQ(b->GetLayer(true), 14);
  EXPECT_EQ(b->GetLayer(false), 14);
  // Now the highest layer is the anchor: 14 to 20 is +6, which takes the other sprite from 10 to
  // 16.
  m->SetLayer(20, false, false);
  EXPECT_EQ(a->GetLayer(true), 16);
  EXPECT_EQ(b->GetLayer(true), 20);

  // Recursive: child models count and move; a plain node counts as 0.
  Model* child = Model::Create(m);
  Sprite* c = AddImage(child, 30);
  EXPECT_EQ(m->GetLayer(false, true), 30);
  EXPECT_EQ(m->GetLayer(true, true), 16);
  auto* plain = new TransformNode("plain");
  plain->SetParent(m);
  // The plain node's 0 is below the 16 of the lowest sprite, so it decides the recursive minimum.
  EXPECT_EQ(m->GetLayer(true, true), 0);
  m->ShiftLayers(5, true);
  EXPECT_EQ(a->GetLayer(true), 21);
  EXPECT_EQ(c->GetLayer(true), 35);
  // Without recursion only this model's sprites move, to 22 and 26, and the child's sprite stays
  // at 35.
  m->ShiftLayers(1, false);
  EXPECT_EQ(c->GetLayer(true), 35);
  // A band is 2000 layers wide: two bands take 22 to 4022. The shift is relative, so band 0 below
  // leaves the layers alone.
  m->ShiftLayerBand(2);
  EXPECT_EQ(a->GetLayer(true), 4022);
  m->ShiftLayerBand(0);
  EXPECT_EQ(a->GetLayer(true), 4022);
  // No overflow at the top.
  m->ShiftLayers(0x7FFFFFFF, false);
  // This sprite stood at 4026 before the shift. The sum is held at the largest 32-bit value;
  // wrapping would make it negative and put the sprite at the other end of the order.
  EXPECT_EQ(b->GetLayer(true), 0x7FFFFFFF);
}

TEST_F(Models, AModelWithoutSpritesTakesTheLayerOfItsDefinition) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="box"><Rect xmax="5" ymax="5" sort="6"/></Model></Models>)"));
  Model* m = Model::Create(nullptr);
  // A definition with only a Rect is accepted although it yields no sprites, and its sort value
  // then answers for both the lowest and the highest layer.
  ASSERT_TRUE(m->SetModelByName("box"));
  EXPECT_EQ(m->GetSpriteCount(), 0);
  EXPECT_EQ(m->GetLayer(true, false), 6);
  EXPECT_EQ(m->GetLayer(false, true), 6);
  m->SetModel(nullptr, 42);  // an id the table does not have
  // With an id that has no definition the answer is 0, not the -1 of a model that was never given
  // one.
  EXPECT_EQ(m->GetLayer(true, false), 0);
}

TEST_F(Models, SetModelBuildsSpritesInOrderAndKeepsItsOwn) {
  MakeTexture("a.png");
  MakeTexture("f.png");
  ASSERT_TRUE(LoadXml(R"(<Models>
    <Model id="btn" fadeable="true">
      <Morph x="1" y="1"><Sprite texture="a.png" w="4" h="4"/></Morph>
      <Animation fps="10"><Sprite texture="f.png" w="8" h="8" dx="-20"/><Frame index="0"/></Animation>
      <Sprite texture="a.png" dx="2" dy="3" w="10" h="20"/>
      <Animation fps="4"><Sprite texture="f.png" w="2" h="2" dy="40"/></Animation>
      <Senszone><Vector x="0" y="0"/><Vector x="9" y="0"/><Vector x="9" y="9"/></Senszone>
    </Model>
    <Model id="boxed"><Sprite texture="a.png" w="100" h="100"/><Rect xmin="1" ymin="2" xmax="3" ymax="4"/></Model>
    <Model id="morphonly"><Morph><Sprite texture="a.png"/></Morph></Model>
  </Models>)"));
  Model* m = Model::Create(nullptr);
  Sprite* own = m->AddSprite(&OwnSprite::Create);
  ASSERT_TRUE(m->SetModelByName("btn"));
  EXPECT_EQ(m->GetModelId(), gfx->FindModelId("btn"));
  ASSERT_EQ(m->GetSpriteCount(), 5);
  // Build order is by kind, not by place in the XML: images, then animations in file order, then
  // morphs, all after the sprites already there. The animation with a Frame element becomes a
  // SpriteAnimArray and the one without a plain SpriteAnim.
  EXPECT_EQ(m->GetSprite(0), own);
  EXPECT_NE(dynamic_cast<SpriteImage*>(m->GetSprite(1)), nullptr);
  EXPECT_NE(dynamic_cast<SpriteAnimArray*>(m->GetSprite(2)), nullptr);
  EXPECT_EQ(dynamic_cast<SpriteAnimArray*>(m->GetSprite(3)), nullptr);
  EXPECT_NE(dynamic_cast<SpriteAnim*>(m->GetSprite(3)), nullptr);
  EXPECT_NE(dynamic_cast<SpriteMorph*>(m->GetSprite(4)), nullptr);
  EXPECT_EQ(m->GetSprite(5), nullptr);
  EXPECT_EQ(m->GetSprite(-1), nullptr);
  // One second over the 4 fps of the second animation, which also shows that the two animations
  // kept their order.
  EXPECT_FLOAT_EQ(static_cast<SpriteAnim*>(m->GetSprite(3))->GetFrameDuration(), 0.25f);
  // The sprites' rectangles make the bounds.
  EXPECT_EQ(m->GetLocalBounds().min, math::vector2(-20.0f, 0.0f));
  // The left edge comes from the first animation at dx -20, the right edge from the image, 2 + 10,
  // and the bottom from the second animation, 40 + 2.
  EXPECT_EQ(m->GetLocalBounds().max, math::vector2(12.0f, 42.0f));
  EXPECT_TRUE(m->IsFadeable());
  // The model keeps a zone of its own.
  ASSERT_NE(m->GetHitZone(), nullptr);
  EXPECT_NE(m->GetHitZone(), gfx->GetModelDef(m->GetModelId())->hitZone);
  EXPECT_EQ(m->GetHitZone()->GetCount(), 3u);

  // Another definition: the model's own sprite stays, the others go.
  ASSERT_TRUE(m->SetModelByName("boxed"));
  ASSERT_EQ(m->GetSpriteCount(), 2);
  EXPECT_EQ(m->GetSprite(0), own);
  EXPECT_EQ(m->GetHitZone(), nullptr);
  EXPECT_FALSE(m->IsFadeable());
  // A Rect replaces what the sprites built.
  EXPECT_EQ(m->GetLocalBounds().min, math::vector2(1.0f, 2.0f));
  EXPECT_EQ(m->GetLocalBounds().max, math::vector2(3.0f, 4.0f));

  // Refused: an unknown id and a definition of morphs alone leave it all.
  EXPECT_FALSE(m->SetModelById(99));
  EXPECT_FALSE(m->SetModelByName("morphonly"));
  // A null name is refused and changes nothing, whereas an unknown name below succeeds and clears
  // the model.
  EXPECT_FALSE(m->SetModelByName(nullptr));
  EXPECT_EQ(m->GetModelId(), gfx->FindModelId("boxed"));
  EXPECT_EQ(m->GetSpriteCount(), 2);
  // -1 (an unknown name too) clears all but the model's own sprite.
  EXPECT_TRUE(m->SetModelByName("nothing such"));
  EXPECT_EQ(m->GetModelId(), -1);
  ASSERT_EQ(m->GetSpriteCount(), 1);
  EXPECT_TRUE(m->SetModelById(-1));
  EXPECT_EQ(m->GetSprite(0), own);

  // Removing: only sprites of this model.
  OwnSprite stranger(nullptr);
  EXPECT_FALSE(m->RemoveSprite(&stranger));
  EXPECT_TRUE(m->RemoveSprite(own));
  EXPECT_EQ(m->GetSpriteCount(), 0);
}

TEST_F(Models, SpecialAndBlendReachTheSprites) {
  Model* m = Model::Create(nullptr);
  Sprite* plain = AddImage(m, 0, BLEND_ADDITIVE);
  // This sprite already carries an alpha-test blend, with another reference value, so it is the
  // one the next SetBlend may change.
  Sprite* tested = AddImage(m, 0, MakeAlphaRefBlend(0x10));
  auto* own = static_cast<OwnSprite*>(m->AddSprite(&OwnSprite::Create));
  // An alpha-test blend only reaches sprites that already test alpha.
  m->SetBlend(MakeAlphaRefBlend(0x40));
  EXPECT_EQ(plain->GetQuad().blend, static_cast<std::uint32_t>(BLEND_ADDITIVE));
  EXPECT_EQ(tested->GetQuad().blend, MakeAlphaRefBlend(0x40));
  // An ordinary blend has no such condition: it replaces additive and alpha-test blends alike, and
  // reaches the model's own sprite.
  m->SetBlend(BLEND_NORMAL);
  EXPECT_EQ(plain->GetQuad().blend, static_cast<std::uint32_t>(BLEND_NORMAL));
  EXPECT_EQ(tested->GetQuad().blend, static_cast<std::uint32_t>(BLEND_NORMAL));
  EXPECT_EQ(own->GetQuad().blend, static_cast<std::uint32_t>(BLEND_NORMAL));
  int value = 0;
  m->Special(3, &value);
  ASSERT_EQ(own->specials.size(), 1u);
  EXPECT_EQ(own->specials[0], std::make_pair(3, static_cast<const void*>(&value)));
}

TEST_F(Models, HitTestsUseTheZoneOrElseTheWorldBounds) {
  ASSERT_TRUE(LoadXml(R"(<Models>
    <Model id="box"><Rect xmin="0" ymin="0" xmax="10" ymax="10"/></Model>
    <Model id="zone"><Rect xmin="0" ymin="0" xmax="2" ymax="2"/>
      <Senszone><Vector x="0" y="0"/><Vector x="20" y="0"/><Vector x="20" y="20"/><Vector x="0" y="20"/></Senszone>
    </Model>
  </Models>)"));
  Model* box = Model::Create(nullptr);
  ASSERT_TRUE(box->SetModelByName("box"));
  box->SetPosition(math::vector2(100.0f, 50.0f));
  // Points are in world space with both models at (100, 50). The edges of the bounds count as
  // inside: x = 110 hits and 110.01 misses. At (115, 65) the zone model is hit 15 units in, far
  // outside its 2 x 2 Rect, so a zone replaces the bounds instead of narrowing them.
  struct Case {
    float x, y;
    bool box, zone;
  } cases[] = {
      {105.0f, 55.0f, true, true},   {110.0f, 55.0f, true, true},  {110.01f, 55.0f, false, true},
      {100.0f, 50.0f, true, true},   {99.9f, 55.0f, false, false}, {115.0f, 65.0f, false, true},
      {121.0f, 55.0f, false, false},
  };
  Model* zone = Model::Create(nullptr);
  ASSERT_TRUE(zone->SetModelByName("zone"));
  zone->SetPosition(math::vector2(100.0f, 50.0f));
  for (const Case& c : cases) {
    EXPECT_EQ(box->HitTest(math::vector2(c.x, c.y)), c.box) << c.x << "," << c.y;
    EXPECT_EQ(zone->HitTest(math::vector2(c.x, c.y)), c.zone) << c.x << "," << c.y;
  }
  EXPECT_EQ(box->GetWorldBounds().max, math::vector2(110.0f, 60.0f));
  // Both follow the node when it moves.
  box->SetPosition(math::vector2(0.0f, 0.0f));
  zone->SetPosition(math::vector2(0.0f, 0.0f));
  EXPECT_TRUE(box->HitTest(math::vector2(5.0f, 5.0f)));
  EXPECT_TRUE(zone->HitTest(math::vector2(15.0f, 15.0f)));
  EXPECT_FALSE(zone->HitTest(math::vector2(105.0f, 55.0f)));
}

TEST_F(Models, AHitMaskTakesTheOpaquePixelsOfTheFirstSprite) {
  // Column x of row y is solid when its alpha is above 0x77; the edge
  // values 0x77 and 0x78 sit in column 3.
  auto alpha = [](int x, int y) -> std::uint32_t {
    // Odd rows of column 3 get 0x78, just solid, and even rows 0x77, just not, so a threshold off
    // by one fails here.
    if (x == 3) return y % 2 ? 0x78u : 0x77u;
    return (x + y) % 3 == 0 ? 0xFFu : 0x10u;
  };
  MakeTexture("mask.png", 32, 32,
              [&](int x, int y) { return (alpha(x, y) << 24) | 0x00FFFFFFu; });
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m"><Sprite texture="mask.png" tx="0" ty="0" w="8" h="8"/></Model></Models>)"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("m"));
  m->SetPosition(math::vector2(20.7f, 30.2f));
  ASSERT_TRUE(m->BuildHitMask(nullptr));
  const std::uint8_t* mask = m->GetHitMask();
  ASSERT_NE(mask, nullptr);
  // The mask begins with two size bytes, followed by one byte per pixel, row by row. Pixel (3, 1)
  // is at 2 + 1 x 8 + 3 = 13. The size is the sprite's 8 x 8 and not the texture's 32 x 32.
  EXPECT_EQ(mask[0], 8);
  EXPECT_EQ(mask[1], 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool solid = alpha(x, y) > 0x77u;
      EXPECT_EQ(mask[2 + y * 8 + x], solid ? 255 : 0) << x << "," << y;
      // The mask starts one pixel in from the truncated world position.
      for (float f : {0.0f, 0.5f, 0.99f})
        EXPECT_EQ(m->HitTest(math::vector2(20.0f + 1.0f + x + f, 30.0f + 1.0f + y + f)), solid)
            << x << "," << y << " +" << f;
    }
  }
  // The position (20.7, 30.2) is cut to (20, 30), so the mask covers x from 21 up to but not
  // including 29, and y from 31 up to 39. These three points lie just left of it, on its right
  // limit and on its lower limit.
  EXPECT_FALSE(m->HitTest(math::vector2(20.9f, 31.5f)));
  EXPECT_FALSE(m->HitTest(math::vector2(29.0f, 31.5f)));
  EXPECT_FALSE(m->HitTest(math::vector2(21.5f, 39.0f)));

  // Another model takes the mask and the bounds of a source.
  Model* copy = Model::Create(nullptr);
  // The copy has no sprites of its own, so the mask can only come from the source; without one,
  // the model two lines down fails.
  ASSERT_TRUE(copy->BuildHitMask(m));
  EXPECT_EQ(copy->GetLocalBounds().max, m->GetLocalBounds().max);
  EXPECT_FALSE(Model::Create(nullptr)->BuildHitMask(nullptr));
  Model* blank = Model::Create(nullptr);
  AddImage(blank, 0);
  EXPECT_FALSE(blank->BuildHitMask(nullptr));  // a sprite without texture
}

TEST_F(Models, MorphPointsOutsideTheGridAreIgnored) {
  MakeTexture("cloth.png", 128, 64);
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="flag"><Rect xmax="1"/>
    <Morph x="2" y="1"><Sprite texture="cloth.png" dx="-50" dy="-25" w="100" h="50"/></Morph>
  </Model></Models>)"));
  Model* m = Model::Create(nullptr);
  m->SetFadeable(false);
  ASSERT_TRUE(m->SetModelByName("flag"));
  // Morphs are built last, so the morph is the last sprite whatever came before it.
  auto* morph = dynamic_cast<SpriteMorph*>(m->GetSprite(m->GetSpriteCount() - 1));
  ASSERT_NE(morph, nullptr);
  // A grid of 2 x 1 cells has 3 x 2 corners, numbered along each row from the top left.
  ASSERT_EQ(morph->GetVertexCount(), 6);
  const math::vector2 want[6] = {{-50.0f, -25.0f}, {0.0f, -25.0f}, {50.0f, -25.0f},
                                 {-50.0f, 25.0f},  {0.0f, 25.0f},  {50.0f, 25.0f}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(morph->GetVertices()[i], want[i]) << i;
  // Nothing moves before the sprite is looked up.
  m->SetMorphPoint(0, math::vector2(9.0f, 9.0f));
  EXPECT_EQ(morph->GetVertices()[0], want[0]);
  m->BeginMorph(6);
  for (int bad : {6, -1, 1000000})
    m->SetMorphPoint(bad, math::vector2(1.0f, 1.0f));
  // Point 4 is row 1, column 1, the middle of the lower edge. It takes the given position as it
  // is, in the model's own space, and is not an offset from (0, 25).
  m->SetMorphPoint(4, math::vector2(7.0f, 30.0f));
  m->EndMorph();
  EXPECT_EQ(morph->GetVertices()[4], math::vector2(7.0f, 30.0f));
  for (int i = 0; i < 6; ++i) {
    if (i == 4) continue;
    EXPECT_EQ(morph->GetVertices()[i], want[i]) << i;
  }
  // The two cells share the moved corner.
  m->SetPosition(math::vector2(100.0f, 100.0f));
  gfx->queued.clear();
  gfx->Render();
  // One quad per cell. The moved point is corner 3 of the left quad and corner 2 of the right one,
  // and the node's position is added to it: 7 + 100 and 30 + 100.
  ASSERT_EQ(gfx->queued.size(), 2u);
  EXPECT_EQ(gfx->queued[0].v[3].x, 107.0f);
  EXPECT_EQ(gfx->queued[1].v[2].x, 107.0f);
  EXPECT_EQ(gfx->queued[1].v[2].y, 130.0f);
  // After the sprites are rebuilt the old sprite is forgotten.
  ASSERT_TRUE(m->SetModelById(-1));
  // Nothing is left to compare: the call has to return without touching the morph that
  // SetModelById has just removed.
  m->SetMorphPoint(4, math::vector2(0.0f, 0.0f));
}

TEST_F(Models, AMorphGridOfNoCellsOrTooManyDrawsNothing) {
  // An accepted grid has (x + 1) x (y + 1) vertices, so 0 x 3 cells give 4 and 3 x 2 give 12. A
  // refused one, with a negative or too large count, falls back to a single vertex.
  struct Case {
    int x, y;
    int vertices;
    bool refused;
  } cases[] = {{0, 3, 4, false}, {2, 0, 3, false}, {-1, 2, 1, true}, {2147483647, 0, 1, true},
               {70000, 1, 1, true}, {3, 2, 12, false}};
  for (const Case& c : cases) {
    MorphRecord r;
    r.cellsX = c.x;
    r.cellsY = c.y;
    Model* m = Model::Create(nullptr);
    auto* morph = static_cast<SpriteMorph*>(m->AddSprite(&CreateSpriteMorph));
    morph->Setup(r);
    EXPECT_EQ(morph->GetVertexCount(), c.vertices) << c.x << "x" << c.y;
    // The log is searched for a prefix, and "refused:2" also begins the message for 2147483647.
    // The 2 x 0 case therefore has to stay ahead of that one if the log keeps earlier messages.
    EXPECT_EQ(Log().find("Morph grid refused:" + std::to_string(c.x)) != std::string::npos, c.refused)
        << c.x << "x" << c.y;
    gfx->queued.clear();
    morph->Draw();
    // A grid with no cells in one direction is accepted yet queues no quads, as a refused one
    // does, while 3 x 2 queues six.
    EXPECT_EQ(gfx->queued.size(), c.refused ? 0u : static_cast<std::size_t>(c.x * c.y));
  }
}

TEST_F(Models, AModelMadeUnderADynamicNodeIsDynamic) {
  Model* parent = Model::Create(nullptr);
  EXPECT_FALSE(parent->IsDynamic());
  // A null parent places the model under the root node.
  EXPECT_EQ(parent->GetParent(), gfx->GetRoot());
  // Set before the child is created, since the child takes the flag from its parent on creation.
  parent->SetDynamic(true, false);
  Model* child = Model::Create(parent);
  EXPECT_TRUE(child->IsDynamic());
  EXPECT_EQ(child->GetParent(), parent);
}

TEST_F(Models, DefinitionsStayPutWhileTheTableGrows) {
  MakeTexture("f.png");
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="walker">
      <Animation fps="10"><Sprite texture="f.png" w="4" h="4"/><Sprite texture="f.png" w="4" h="4"/>
        <Sprite texture="f.png" w="4" h="4"/><Sprite texture="f.png" w="4" h="4"/></Animation>
      <Vector id="start" x="0" y="0"/><Vector x="10" y="0"/><Vector x="10" y="20"/>
    </Model></Models>)"));
  Model* m = Model::Create(nullptr);
  ASSERT_TRUE(m->SetModelByName("walker"));
  // The address is kept across 300 additions, enough to make a plain growing array move its
  // elements. Sprites go on reading their definition after SetModel, so a moved one would leave
  // them with a dangling pointer.
  const ModelDefinition* before = gfx->GetModelDef(m->GetModelId());
  for (int i = 0; i < 300; ++i) {
    ModelDefinition d;
    d.bounds = new math::rect(0.0f, 0.0f, 1.0f, 1.0f);
    gfx->AddModel(("filler" + std::to_string(i)).c_str(), d);
  }
  EXPECT_EQ(gfx->GetModelDef(m->GetModelId()), before);
  // The animation reads its definition's points along its path: 0.4 s over
  // two legs, so at 0.3 s it is half way along the second.
  auto* anim = static_cast<SpriteAnim*>(m->GetSprite(0));
  // Four frames at 10 fps last 0.4 s, and each leg gets an equal 0.2 s whatever its length. At 0.3
  // s the path is half way from (10, 0) to (10, 20), at y = 10; sharing the time by length would
  // give 12.5.
  anim->SetTime(0.3f);
  m->GetWorldMatrix();
  math::vector2 p;
  anim->GetPathPosition(p);
  EXPECT_NEAR(p.x, 10.0f, 1e-4);
  EXPECT_NEAR(p.y, 10.0f, 1e-4);
  EXPECT_EQ(m->GetPoint("start"), math::vector2(0.0f, 0.0f));
  // Points can also be read by index, counted from 0 in file order, which reaches those without an
  // id.
  EXPECT_EQ(m->GetPoint(2), math::vector2(10.0f, 20.0f));
}

}  // namespace
