// Model files through the loaders: the records each element fills, the
// model table with its names, duplicates and references, named points and
// Positions, frame index lists, the last Rect and Senszone, elements outside
// their parents, and the Animation element that names an animation file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Senszone.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/AnimationNameData.h"
#include "render/scene/FrameLoad.h"
#include "render/scene/Model.h"
#include "render/scene/ModelDefinition.h"
#include "tests/render/ModelFixture.h"

namespace {

class ModelFiles : public modeltest::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    Open();
  }
  const ModelDefinition* Def(const char* name) { return gfx->GetModelDef(gfx->FindModelId(name)); }
  // A frame list as numbers: its count, then its entries as signed values.
  static std::vector<int> List(const std::uint32_t* list) {
    std::vector<int> out;
    for (std::uint32_t i = 0; i <= list[0]; ++i) out.push_back(static_cast<int>(list[i]));
    return out;
  }
};

TEST_F(ModelFiles, ASpriteFillsEveryFieldOfItsImage) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m" fadeable="TRUE">
    <Sprite sort="4" dx="-3" dy="5" w="20" h="30" tx="7" ty="9" texture="img/a.png" txt_block="2"
            color="80FF0000" blend="ADDITIVE" flag="B_NORMAL|DYNAMIC" flipx="true" flipy="yes"/>
    <Sprite texture="b.png"/>
  </Model></Models>)"));
  const ModelDefinition* d = Def("m");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->imageCount, 2u);
  const ImageRecord& a = d->images[0];
  EXPECT_EQ(a.sort, 4);
  EXPECT_EQ(a.dx, -3);
  EXPECT_EQ(a.dy, 5);
  EXPECT_EQ(a.w, 20);
  EXPECT_EQ(a.h, 30);
  EXPECT_EQ(a.tx, 7);
  EXPECT_EQ(a.ty, 9);
  EXPECT_STREQ(a.texture, "img/a.png");
  EXPECT_EQ(a.colour, 0x80FF0000u);
  EXPECT_EQ(a.blend, 1u);
  EXPECT_EQ(a.flags, 0x110u);
  EXPECT_EQ(a.flipx, 1);
  EXPECT_EQ(a.flipy, 0);  // only "true" counts
  // Absent numbers read 0 (the record's own 1 x 1 is for records made in
  // code), an absent colour is white.
  const ImageRecord& b = d->images[1];
  EXPECT_EQ(b.w, 0);
  EXPECT_EQ(b.h, 0);
  EXPECT_EQ(b.colour, 0xFFFFFFFFu);
  EXPECT_EQ(d->fadeable, 1);
  EXPECT_EQ(d->animations, nullptr);
  EXPECT_EQ(d->points, nullptr);
  EXPECT_EQ(d->hitZone, nullptr);
  EXPECT_EQ(d->bounds, nullptr);
}

TEST_F(ModelFiles, TextureNamesGoIntoTheLoadBlocksOfTheirSprites) {
  ASSERT_TRUE(LoadXml(R"(<Models>
    <Model id="m">
      <Sprite texture="a.png" txt_block="2"/><Sprite texture="b.png" txt_block="4"/>
      <Sprite texture="a.png" txt_block="1"/><Sprite/>
      <Animation><Sprite texture="f.png" txt_block="8"/></Animation>
    </Model>
    <Sprite texture="c.png"/>
  </Models>)"));
  // A name seen again gains the new block; a Sprite outside a model still
  // names its texture.
  EXPECT_EQ(gfx->GetTextureNameCount(), 4u);
  struct Case {
    std::uint32_t mask;
    std::size_t queued;
  } cases[] = {{1, 2}, {2, 2}, {4, 2}, {8, 2}, {16, 1}};  // c.png (block 0) is in every block
  for (const Case& c : cases) {
    gfx->QueueTextureBlock(c.mask);
    EXPECT_EQ(gfx->GetLoadQueueSize(), c.queued) << c.mask;
    while (gfx->IsLoading()) gfx->ProcessLoadQueue();
  }
}

TEST_F(ModelFiles, ASecondModelOfOneNameIsLoggedAndTheFirstStays) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="other"/><Model id="btn"><Sprite w="10" texture="one.png"/></Model></Models>)",
                      "first.xml"));
  // The second file's definition holds strings, lists and a zone of its
  // own; the table frees them when it drops the definition.
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="btn">
      <Sprite w="11" texture="two.png"/><Sprite w="12" texture="three.png"/>
      <Animation fps="5"><Sprite texture="f.png"/><Frame index="0"/></Animation>
      <Morph class="cloth" data="d"><Sprite texture="m.png"/></Morph>
      <Vector id="p" x="1"/><Senszone><Vector x="1"/></Senszone><Rect xmax="4"/>
    </Model></Models>)",
                      "second.xml"));
  EXPECT_TRUE(Logged("model exists:btn"));
  EXPECT_EQ(gfx->FindModelId("btn"), 1);
  EXPECT_EQ(gfx->models_.size(), 2u);
  const ModelDefinition* d = gfx->GetModelDef(1);
  ASSERT_EQ(d->imageCount, 1u);
  EXPECT_EQ(d->images[0].w, 10);
  EXPECT_STREQ(d->images[0].texture, "one.png");
  EXPECT_STREQ(gfx->GetModelName(1), "btn");
}

TEST_F(ModelFiles, AModelWithoutAnIdGoesUnderTheEmptyName) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model><Rect xmax="2"/></Model><Model id=""/></Models>)"));
  EXPECT_EQ(gfx->FindModelId(""), 0);
  EXPECT_TRUE(Logged("model exists:"));
}

TEST_F(ModelFiles, ReferencesResolveAtTheEndOfTheModelsElement) {
  ASSERT_TRUE(LoadXml(R"(<Models>
      <Reference id="a" ref="b"/>
      <Reference id="lost" ref="nowhere"/>
      <Model id="x"/>
      <Model id="b"/>
      <Reference id="x" ref="b"/>
    </Models>)"));
  const int b = gfx->FindModelId("b");
  EXPECT_EQ(b, 1);
  EXPECT_EQ(gfx->FindModelId("a"), b);
  // A name already in the table is taken over by the reference.
  EXPECT_EQ(gfx->FindModelId("x"), b);
  // An unknown model maps the name to -1, so it clears a model that takes it.
  EXPECT_EQ(gfx->modelNames_.count("lost"), 1u);
  EXPECT_EQ(gfx->FindModelId("lost"), -1);
  EXPECT_EQ(gfx->GetPendingReferenceCount(), 0u);
  // The first name of an id in name order.
  EXPECT_STREQ(gfx->GetModelName(b), "a");
}

TEST_F(ModelFiles, AReferenceOutsideModelsWaitsForTheNextModelsElement) {
  ASSERT_TRUE(LoadXml(R"(<Reference id="later" ref="m"/>)", "loose.xml"));
  EXPECT_EQ(gfx->FindModelId("later"), -1);
  EXPECT_EQ(gfx->GetPendingReferenceCount(), 1u);
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m"/></Models>)"));
  EXPECT_EQ(gfx->FindModelId("later"), gfx->FindModelId("m"));
}

TEST_F(ModelFiles, NamedPointsHaveNamesOnlyWhenTheFirstPointHasOne) {
  ASSERT_TRUE(LoadXml(R"(<Models>
    <Model id="named"><Vector id="p0" x="1.5" y="2" sort="3"/><Vector x="4" y="5" sort="6" name="ignored"/>
      <Rect xmax="1"/></Model>
    <Model id="plain"><Vector x="1" y="1"/><Vector id="p1" x="7" y="8" sort="9"/><Rect xmax="1"/></Model>
  </Models>)"));
  const NamedPoints* p = Def("named")->points;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 2u);
  ASSERT_NE(p->names, nullptr);
  EXPECT_STREQ(p->names[0], "p0");
  EXPECT_EQ(p->names[1], nullptr);
  EXPECT_EQ(p->points[1], math::vector2(4.0f, 5.0f));
  EXPECT_EQ(p->values[0], 3);
  EXPECT_EQ(Def("plain")->points->names, nullptr);

  Model named("n"), plain("p");
  ASSERT_TRUE(named.SetModelByName("named"));
  ASSERT_TRUE(plain.SetModelByName("plain"));
  EXPECT_EQ(named.GetPoint("p0"), math::vector2(1.5f, 2.0f));
  EXPECT_EQ(named.GetPointValue(1), 6);
  EXPECT_EQ(named.GetPointValue("p0"), 3);
  EXPECT_EQ(named.GetPointCount(), 2);
  EXPECT_EQ(plain.GetPoint("p1"), math::vector2(0.0f, 0.0f));
  EXPECT_EQ(plain.GetPoint(1), math::vector2(7.0f, 8.0f));
  EXPECT_EQ(gfx->GetModelPoints(gfx->FindModelId("plain")).size(), 2u);
}

TEST_F(ModelFiles, PositionsGiveTheirSortToVectorsWithoutANumberOfTheirOwn) {
  ASSERT_TRUE(LoadXml(R"(<Models><Positions sort="8"><Vector x="9"/></Positions>
    <Model id="m">
      <Vector x="1" sort="1"/>
      <Positions sort="5">
        <Vector x="2" sort="2"/><Vector x="3"/><Vector x="4" sort="abc"/><Vector x="5" sort="-7"/>
        <Rect xmax="3"/>
      </Positions>
      <Vector x="6"/>
    </Model></Models>)"));
  const ModelDefinition* d = Def("m");
  const NamedPoints* p = d->points;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 6u);
  const int sorts[6] = {1, 2, 5, 5, -7, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(p->points[i].x, static_cast<float>(i + 1)) << i;
    EXPECT_EQ(p->values[i], sorts[i]) << i;
  }
  // The Rect inside Positions does not reach the model.
  EXPECT_EQ(d->bounds, nullptr);
}

TEST(FrameIndexList, PiecesAreCutAtCommasAndReadByTheDigitReader) {
  const std::string long63(63, '0');
  struct Case {
    const char* text;
    std::vector<int> want;
  } cases[] = {
      {"3", {3}},
      {"1,", {1, -1}},
      {"", {-1}},
      {"0,2,4", {0, 2, 4}},
      {",", {-1, -1}},
      {"x,-2,7y", {-1, -2, 7}},
      {nullptr, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameLoad::ReadIndexList(c.text), c.want) << (c.text ? c.text : "null");
  // A piece is read from its first 63 characters only.
  EXPECT_EQ(FrameLoad::ReadIndexList((long63 + "7,5").c_str()), (std::vector<int>{0, 5}));
  EXPECT_EQ(FrameLoad::ReadIndexList((std::string(62, '0') + "7").c_str()), (std::vector<int>{7}));
  const std::string huge(100000, '9');
  EXPECT_EQ(FrameLoad::ReadIndexList(huge.c_str()).size(), 1u);
}

TEST_F(ModelFiles, AnAnimationKeepsItsImagesAndFrameListsInOrder) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m">
      <Animation fps="12.5">
        <Sprite texture="f0.png" w="4"/><Frame index="3"/><Sprite texture="f1.png" w="5"/>
        <Frame index="1,"/><Frame/>
      </Animation>
      <Animation><Sprite texture="g.png"/></Animation>
    </Model></Models>)"));
  const ModelDefinition* d = Def("m");
  ASSERT_EQ(d->animationCount, 2u);
  const AnimRecord& a = d->animations[0];
  EXPECT_EQ(a.fps, 12.5f);
  ASSERT_EQ(a.imageCount, 2u);
  EXPECT_STREQ(a.images[0].texture, "f0.png");
  EXPECT_EQ(a.images[1].w, 5);
  ASSERT_EQ(a.frameCount, 3u);
  EXPECT_EQ(List(a.frameLists[0]), (std::vector<int>{1, 3}));
  EXPECT_EQ(List(a.frameLists[1]), (std::vector<int>{2, 1, -1}));
  EXPECT_EQ(List(a.frameLists[2]), (std::vector<int>{0}));
  const AnimRecord& b = d->animations[1];
  EXPECT_EQ(b.fps, 0.0f);  // no "fps": the file says 0
  EXPECT_EQ(b.frameLists, nullptr);
  EXPECT_EQ(b.imageCount, 1u);
  // The animations' images are not the model's.
  EXPECT_EQ(d->imageCount, 0u);
}

TEST_F(ModelFiles, AMorphKeepsItsLastSpriteAndCopiesItsStrings) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m">
      <Morph class="cloth" data="flag" x="3" y="2"><Sprite texture="old.png"/><Sprite texture="new.png" w="9"/></Morph>
      <Morph/>
    </Model></Models>)"));
  const ModelDefinition* d = Def("m");
  ASSERT_EQ(d->morphCount, 2u);
  const MorphRecord& m = d->morphs[0];
  EXPECT_STREQ(m.className, "cloth");
  EXPECT_STREQ(m.data, "flag");
  EXPECT_EQ(m.cellsX, 3);
  EXPECT_EQ(m.cellsY, 2);
  EXPECT_STREQ(m.image.texture, "new.png");
  EXPECT_EQ(m.image.w, 9);
  EXPECT_EQ(d->morphs[1].className, nullptr);
  EXPECT_EQ(d->morphs[1].image.texture, nullptr);
  // A definition with only morphs is refused by a model.
  Model node("n");
  EXPECT_FALSE(node.SetModelByName("m"));
  EXPECT_EQ(node.GetModelId(), -1);
}

TEST_F(ModelFiles, TheLastRectAndTheLastSenszoneCount) {
  ASSERT_TRUE(LoadXml(R"(<Models><Model id="m">
      <Rect xmin="1" ymin="2" xmax="3" ymax="4" sort="7"/>
      <Rect xmin="-10" ymin="-20" xmax="30" ymax="40" sort="9"/>
      <Senszone><Vector x="100" y="100"/></Senszone>
      <Senszone><Vector x="0" y="0"/><Vector x="10" y="0"/><Vector x="10" y="10"/><Vector x="0" y="10"/></Senszone>
      <Senszone/>
    </Model>
    <Model id="z"><Senszone><Vector x="0" y="0"/><Vector x="4" y="0"/></Senszone><Rect/></Model>
  </Models>)"));
  const ModelDefinition* d = Def("m");
  ASSERT_NE(d->bounds, nullptr);
  EXPECT_EQ(d->bounds->min, math::vector2(-10.0f, -20.0f));
  EXPECT_EQ(d->bounds->max, math::vector2(30.0f, 40.0f));
  EXPECT_EQ(d->layer, 9);
  // The empty zone came last: a polygon without points contains everything.
  ASSERT_NE(d->hitZone, nullptr);
  EXPECT_EQ(d->hitZone->GetCount(), 0u);
  const ModelDefinition* z = Def("z");
  ASSERT_NE(z->hitZone, nullptr);
  ASSERT_EQ(z->hitZone->GetCount(), 2u);
  EXPECT_EQ(z->hitZone->GetPoints()[1], math::vector2(4.0f, 0.0f));
  // A Vector of a zone is no named point.
  EXPECT_EQ(z->points, nullptr);
}

TEST_F(ModelFiles, ElementsOutsideTheirParentsHaveNoEffect) {
  ASSERT_TRUE(LoadXml(R"(<Models>
      <Sprite texture="top.png"/>
      <Frame index="1"/>
      <Rect xmax="5"/>
      <Vector id="v"/>
      <Senszone><Vector/></Senszone>
      <Morph class="c"><Sprite texture="x.png"/></Morph>
      <Unknown><Model id="inner"><Sprite texture="in.png"/></Model><Sprite texture="lost.png"/></Unknown>
      <Model id="m"><Frame index="2"/><Positions><Sprite texture="p.png"/></Positions></Model>
    </Models>)"));
  EXPECT_TRUE(Logged("can't create loader: Unknown"));
  // A Model below an element without a loader is still a model.
  ASSERT_NE(Def("inner"), nullptr);
  EXPECT_EQ(Def("inner")->imageCount, 1u);
  const ModelDefinition* d = Def("m");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->imageCount, 0u);
  EXPECT_EQ(d->animationCount, 0u);
  EXPECT_EQ(d->points, nullptr);
  EXPECT_EQ(gfx->models_.size(), 2u);
}

// The root of an animation file as the probe sees it: the name that the
// Animation element attached to the document.
std::vector<std::string> g_animationFiles;
struct ProbeRootLoad : ILoadable {
  static ILoadable* Create() { return new ProbeRootLoad(); }
  void Load(IData*, IElementLoad* element) override {
    const auto* data = dynamic_cast<const AnimationNameData*>(element->GetDocument()->GetUserData());
    g_animationFiles.push_back(data ? data->GetName() : "(none)");
  }
};
LoaderRegistration s_probe("KesProbeSplines", &ProbeRootLoad::Create);

TEST_F(ModelFiles, AnAnimationOutsideAModelLoadsTheFileItNames) {
  g_animationFiles.clear();
  const std::string file = Write("fade.xml", "<KesProbeSplines/>");
  const std::string missing = dir + "/missing.xml";
  ASSERT_TRUE(LoadXml("<Animations><Animation name=\"" + file + "\"/><Animation name=\"" + missing +
                      "\"/><Model id=\"m\"><Animation name=\"" + file + "\"/></Model></Animations>"));
  EXPECT_EQ(g_animationFiles, (std::vector<std::string>{file}));
  EXPECT_TRUE(Logged("Animation not found:" + missing));
  // A spline file becomes an animation under its base name.
  const std::string slide =
      Write("slide.xml", "<Splines><Spline type='sort'><Point t='0' x='1'/></Spline></Splines>");
  ASSERT_TRUE(LoadXml("<Animations><Animation name=\"" + slide + "\"/></Animations>", "list.xml"));
  EXPECT_NE(AnimationManager::Instance()->FindAnimation("slide"), -1);
  // Inside the model the element was a frame animation (without images).
  ASSERT_NE(Def("m"), nullptr);
  EXPECT_EQ(Def("m")->animationCount, 1u);
}

}  // namespace
