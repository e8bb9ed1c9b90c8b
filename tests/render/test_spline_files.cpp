// Spline (animation) files: one file becomes one named chain of tracks with
// its target indices, durations, key times, interpolation and colour modes;
// bad types, stray elements and broken files; a file played on a node tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "render/motion/AnimAlphaRef.h"
#include "render/motion/AnimColor.h"
#include "render/motion/AnimEvent.h"
#include "render/motion/AnimMorph.h"
#include "render/motion/AnimParticle.h"
#include "render/motion/AnimPosition.h"
#include "render/motion/AnimRotation.h"
#include "render/motion/AnimScale.h"
#include "render/motion/AnimShow.h"
#include "render/motion/AnimSort.h"
#include "render/motion/AnimSpecial.h"
#include "render/motion/SplineFile.h"
#include "tests/render/TrackProbe.h"
#include "tests/support/TestEnv.h"

using math::vector2;
using motiontest::TrackProbe;

namespace {

// Gives each test its own folder and log file, and goes through the same round each time: write
// XML to disk, load it with LoadAnimationFile, then look at the tracks the AnimationManager holds.
// The raw Animation pointers handed to the tests belong to no test; none of them is deleted here.
class SplineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("splines");
    log_ = dir_ + "/log.txt";
    // The log exists, empty, before its path is set, so Log() has a file to read even when a test
    // has logged nothing yet.
    testenv::WriteFile(log_, "");
    SetLogPath(log_.c_str());
  }
  void TearDown() override {
    SetLogPath("");
    // The tests expect the first animation to have id 0 and count animations from none, so the
    // singletons must not outlive the test that filled them.
    SingletonDestroyList::GetOrCreate()->DestroyAll();
  }
  // Writes the file (creating its folders) and returns its path.
  std::string Write(const std::string& name, const std::string& xml) {
    // Names may hold folders, as in "a/b/slide.xml"; the parent folders are made first because
    // writing a file does not create them.
    const std::filesystem::path path = std::filesystem::path(dir_) / name;
    std::filesystem::create_directories(path.parent_path());
    testenv::WriteFile(path.string(), xml);
    return path.string();
  }
  // The first track of the file's animation, or null when it made none.
  Animation* Load(const std::string& name, const std::string& xml) {
    // LoadAnimationFile answers with the id of the new animation, or -1 when the file gave none.
    // The sign has to be tested before the cast: -1 made unsigned would be a huge index.
    const std::int32_t id = LoadAnimationFile(Write(name, xml).c_str());
    return id < 0 ? nullptr : AnimationManager::Instance()->GetAnimation(static_cast<std::uint32_t>(id));
  }
  // Reads the whole file anew at each call, so the text holds everything logged since SetUp, not
  // just the lines of the latest load.
  std::string Log() const { return testenv::ReadFile(log_); }
  // Walks the chain in file order. A null first track gives an empty vector, so the size assertion
  // after a failed load stops the test before anything is dereferenced.
  static std::vector<Animation*> Tracks(Animation* first) {
    std::vector<Animation*> out;
    for (Animation* a = first; a; a = a->GetNext()) out.push_back(a);
    return out;
  }

  std::string dir_, log_;
};

TEST_F(SplineTest, OneFileIsOneNamedChainWithTargetsInOrderOfAppearance) {
  // The second and fourth splines have no usable target name, and the third repeats "btn". This
  // mix shows that an index belongs to a target, not to a track.
  Animation* first = Load("a/b/slide.xml",
                          "<Splines>"
                          "<Spline type='position' name='btn'><Point t='0' x='1' y='2'/></Spline>"
                          "<Spline type='rotation'><Point t='0' x='1'/></Spline>"
                          "<Spline type='scale' name='btn'><Point t='0' x='2'/></Spline>"
                          "<Spline type='alpha' name=''><Point t='0' x='FF000000'/></Spline>"
                          "</Splines>");
  ASSERT_NE(first, nullptr);
  const std::vector<Animation*> tracks = Tracks(first);
  ASSERT_EQ(tracks.size(), 4u);
  EXPECT_NE(dynamic_cast<AnimPosition*>(tracks[0]), nullptr);
  EXPECT_NE(dynamic_cast<AnimRotation*>(tracks[1]), nullptr);
  EXPECT_NE(dynamic_cast<AnimScale*>(tracks[2]), nullptr);
  // An index is handed out when a target first appears: "btn" takes 0, the unnamed target takes 1,
  // then "btn" again gives 0 and the empty name joins the unnamed one at 1.
  const std::uint32_t indices[] = {0, 1, 0, 1};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i]->GetTargetIndex(), indices[i]) << i;
    EXPECT_STREQ(tracks[i]->GetName(), "slide") << i;
  }
  EXPECT_STREQ(tracks[0]->GetTargetName(), "btn");
  EXPECT_EQ(tracks[1]->GetTargetName(), nullptr);
  EXPECT_EQ(tracks[3]->GetTargetName(), nullptr);  // empty is none
  EXPECT_EQ(AnimationManager::Instance()->FindAnimation("slide"), 0);

  // A second file of the same base name is another animation.
  EXPECT_NE(Load("c/slide.v2.xml", "<Splines><Spline type='sort'><Point t='0' x='1'/></Spline></Splines>"),
            nullptr);
  // "slide.v2.xml" is cut at its first dot, so both animations are called "slide". The second
  // neither replaces the first nor is refused, and a search by name still finds the earlier one,
  // at 0.
  EXPECT_EQ(AnimationManager::Instance()->GetAnimationCount(), 2u);
  EXPECT_STREQ(AnimationManager::Instance()->GetAnimationName(1), "slide");
  EXPECT_EQ(AnimationManager::Instance()->FindAnimation("slide"), 0);
}

TEST_F(SplineTest, BaseNames) {
  // The name starts after the last slash or backslash and ends at the first dot behind it. Folders
  // must be cut off before the dot is sought: "a.b/c" gives "c", while "fade.in.xml" gives "fade".
  // A path ending in a slash, or a name starting with a dot, leaves nothing.
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {
      {"data/anim/fade.in.xml", "fade"}, {"a\\b\\c.xml", "c"},   {"x/y\\z.q", "z"},
      {"plain", "plain"},                {"dir/", ""},           {".hidden", ""},
      {"", ""},                          {"a.b/c", "c"},         {"d:\\x\\y.xml", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnimationBaseName(c.file), c.name) << c.file;
  EXPECT_EQ(AnimationBaseName(nullptr), "");
}

TEST_F(SplineTest, DurationsLoopAndInterpolation) {
  // The loop flag stands on the outer element and reaches every track, while time and ipol belong
  // to each spline. Both words are matched whole and without regard to case: "Step" and "STEP"
  // count, "stepper" does not.
  Animation* first = Load("d.xml",
                          "<Splines loop='TRUE'>"
                          "<Spline type='position'><Point t='0'/></Spline>"
                          "<Spline type='position' time='2.5' ipol='Step'><Point t='0'/></Spline>"
                          "<Spline type='position' time='0' ipol='stepper'><Point t='0'/></Spline>"
                          "<Spline type='sort' ipol='step'><Point t='0'/></Spline>"
                          "<Spline type='show' ipol='step'><Point t='0'/></Spline>"
                          "<Spline type='rotation' ipol='STEP'><Point t='0'/></Spline>"
                          "<Spline type='alpharef' ipol='step'><Point t='0'/></Spline>"
                          "</Splines>");
  const std::vector<Animation*> tracks = Tracks(first);
  ASSERT_EQ(tracks.size(), 7u);
  // A missing time and a time of 0 both become 1 second; only the 2.5 is taken as given.
  const float durations[] = {1.0f, 2.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // The sort and show tracks ask for "step" too, yet do not report it; position, rotation and
  // alpharef do.
  const bool steps[] = {false, true, false, false, false, true, true};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_FLOAT_EQ(tracks[i]->GetDuration(), durations[i]) << i;
    EXPECT_EQ(tracks[i]->IsStep(), steps[i]) << i;
    EXPECT_TRUE(tracks[i]->GetLoop()) << i;
  }
  // Only "true" turns looping on, so "yes" leaves it off. The spline has no points at all and
  // still becomes a track.
  Animation* once = Load("e.xml", "<Splines loop='yes'><Spline type='sort'/></Splines>");
  ASSERT_NE(once, nullptr);
  EXPECT_FALSE(once->GetLoop());
}

TEST_F(SplineTest, KeyTimesFromFramesOrFractions) {
  // Frame numbers are divided by the largest one in the spline: 0, 10 and 20 become 0, 0.5 and 1.
  // The points are written out of order, and the values 1, 2, 3 show that each value moves with
  // its key when they are sorted.
  auto* frames = dynamic_cast<AnimSort*>(Load("f.xml",
      "<Splines><Spline type='sort'>"
      "<Point f='20' x='3'/><Point f='0' x='1'/><Point f='10' x='2'/>"
      "</Spline></Splines>"));
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->GetCount(), 3u);
  const float times[] = {0.0f, 0.5f, 1.0f};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(frames->GetKeys()[i].t, times[i]);
    EXPECT_EQ(frames->GetKeys()[i].value, static_cast<std::int32_t>(i + 1));
  }

  // One frame key makes the whole spline frame-based, its "t" keys too.
  auto* mixed = dynamic_cast<AnimSort*>(Load("g.xml",
      "<Splines><Spline type='sort'>"
      "<Point t='0.5' x='2'/><Point f='4' x='3'/><Point f='0' x='1'/>"
      "<Point f='-3' t='0.25' x='9'/><Point f='none' t='0.75' x='8'/>"
      "</Spline></Splines>"));
  ASSERT_NE(mixed, nullptr);
  ASSERT_EQ(mixed->GetCount(), 5u);
  const float mixedTimes[] = {0.0f, 0.0625f, 0.125f, 0.1875f, 1.0f};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(mixed->GetKeys()[i].t, mixedTimes[i]) << i;

  // Fractions alone are only sorted.
  auto* plain = dynamic_cast<AnimSort*>(Load("h.xml",
      "<Splines><Spline type='sort'><Point t='0.8' x='2'/><Point t='0.2' x='1'/></Spline></Splines>"));
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->GetKeys()[0].t, 0.2f);
  EXPECT_FLOAT_EQ(plain->GetKeys()[1].t, 0.8f);

  // Frames that all stand at 0 are left as they are.
  auto* zero = dynamic_cast<AnimSort*>(Load("i.xml",
      "<Splines><Spline type='sort'><Point f='0' x='1'/><Point t='-1' x='2'/></Spline></Splines>"));
  ASSERT_NE(zero, nullptr);
  EXPECT_FLOAT_EQ(zero->GetKeys()[0].t, -1.0f);
  EXPECT_FLOAT_EQ(zero->GetKeys()[1].t, 0.0f);
}

TEST_F(SplineTest, KeyValuesOfEveryType) {
  static const AnimEventName events[] = {{"null", 0}, {"event1", 1}, {nullptr, 0}};
  // The table has to be in place before the load, because event names are turned into numbers
  // while the file is read. The entry with a null name ends it.
  AnimationManager::Instance()->SetEventTable(events);
  Animation* first = Load("v.xml",
      "<Splines>"
      "<Spline type='position'><Point t='0' x='1.5' y='-2'/></Spline>"
      "<Spline type='mod_position'><Point t='0' x='0.25' y='0.5'/></Spline>"
      "<Spline type='rotation'><Point t='0' x='3.25'/></Spline>"
      "<Spline type='scale'><Point t='0' x='1.5'/><Point t='1' x='2' y='3'/><Point t='0.5' x='4' y='0'/></Spline>"
      "<Spline type='color'><Point t='0' x='80FF0000'/></Spline>"
      "<Spline type='alpha'><Point t='0' x='7F'/></Spline>"
      "<Spline type='particle'><Point t='0' x='-1'/></Spline>"
      "<Spline type='sort'><Point t='0' x='42'/></Spline>"
      "<Spline type='event'><Point t='0' x='event1'/><Point t='1' x='nope'/></Spline>"
      "<Spline type='alpharef'><Point t='0' x='128'/></Spline>"
      "<Spline type='show'><Point t='0' x='1'/></Spline>"
      "<Spline type='special' animtype='1'><Point t='0' x='5'/></Spline>"
      "</Splines>");
  const std::vector<Animation*> t = Tracks(first);
  ASSERT_EQ(t.size(), 12u);
  // These helpers reach the keys through the curve base for the value type, so one helper serves
  // several track classes: vec reads position and scale tracks, num the whole-number ones and hex
  // the colours.
  auto vec = [](Animation* a, std::uint32_t i) { return dynamic_cast<math::animCurve<vector2>*>(a)->GetKeys()[i].value; };
  auto num = [](Animation* a) { return dynamic_cast<math::animCurve<std::int32_t>*>(a)->GetKeys()[0].value; };
  auto hex = [](Animation* a) { return dynamic_cast<math::animCurve<std::uint32_t>*>(a)->GetKeys()[0].value; };
  EXPECT_FLOAT_EQ(vec(t[0], 0).x, 1.5f);
  EXPECT_FLOAT_EQ(vec(t[0], 0).y, -2.0f);
  EXPECT_FLOAT_EQ(vec(t[1], 0).y, 0.5f);
  EXPECT_FLOAT_EQ(dynamic_cast<AnimRotation*>(t[2])->GetKeys()[0].value, 3.25f);
  // A scale without "y", or with "y" 0, scales evenly.
  EXPECT_FLOAT_EQ(vec(t[3], 0).y, 1.5f);
  // Keys are counted after sorting by time: the point at 0.5 was written last but is key 1, with
  // its "y" of 0 replaced by 4, and the point at 1 is key 2 and keeps its own 3.
  EXPECT_FLOAT_EQ(vec(t[3], 1).y, 4.0f);
  EXPECT_FLOAT_EQ(vec(t[3], 2).y, 3.0f);
  // Colour and alpha values are read as hexadecimal without a prefix, and "7F" stays 0x7F rather
  // than moving up into the alpha byte. The sort and alpharef values below are decimal.
  EXPECT_EQ(hex(t[4]), 0x80FF0000u);
  EXPECT_EQ(hex(t[5]), 0x7Fu);
  EXPECT_EQ(num(t[6]), -1);
  EXPECT_EQ(num(t[7]), 42);
  auto* ev = dynamic_cast<AnimEvent*>(t[8]);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->GetKeys()[0].value, 1);
  // An event name missing from the table does not drop its key: the key stays with value 0 and a
  // line goes to the log.
  EXPECT_EQ(ev->GetKeys()[1].value, 0);
  EXPECT_NE(Log().find("Animation event:nope not defined in file:xx\n"), std::string::npos);
  EXPECT_EQ(num(t[9]), 128);
  EXPECT_EQ(num(t[10]), 1);
  auto* special = dynamic_cast<AnimSpecial*>(t[11]);
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->GetKind(), 1u);
  EXPECT_EQ(special->GetCurve(), nullptr);  // its points carry no keys
}

TEST_F(SplineTest, ColourTypes) {
  Animation* first = Load("c.xml",
      "<Splines>"
      "<Spline type='color' clrtype='alphablend'><Point t='0' x='FF000000'/><Point t='1' x='FFFFFFFF'/></Spline>"
      "<Spline type='color' clrtype='colorful'><Point t='0' x='FF000000'/></Spline>"
      "<Spline type='color' clrtype='Alpha'><Point t='0' x='FF000000'/><Point t='1' x='00000000'/></Spline>"
      "<Spline type='color'><Point t='0' x='FF000000'/><Point t='1' x='00FFFFFF'/></Spline>"
      "</Splines>");
  const std::vector<Animation*> t = Tracks(first);
  ASSERT_EQ(t.size(), 4u);
  // A recognised clrtype wins over the keys: the first spline changes only its colour and still
  // gets mode 1. "Alpha" is no recognised word, so its keys decide: FF000000 to 00000000 differs
  // in alpha alone, giving 1, while FF000000 to 00FFFFFF differs in both, giving 2.
  const int modes[] = {1, 2, 1, 2};  // given, given, decided (alpha only), decided (both)
  for (std::size_t i = 0; i < t.size(); ++i)
    EXPECT_EQ(dynamic_cast<AnimColor*>(t[i])->GetColorMode(), modes[i]) << i;
}

TEST_F(SplineTest, UnknownTypesAreLoggedAndSkipped) {
  // Type names, unlike the loop and ipol words, are matched with their case, so "Position" is
  // unknown. A spline without a type is logged under the word "unknown".
  Animation* first = Load("u.xml",
      "<Splines>"
      "<Spline type='Position'><Point t='0' x='1'/></Spline>"
      "<Spline type='sort'><Point t='0' x='1'/></Spline>"
      "<Spline><Point t='0' x='1'/></Spline>"
      "<Spline type='sort' name='n'><Point t='0' x='2'/></Spline>"
      "</Splines>");
  const std::vector<Animation*> t = Tracks(first);
  // The two sort tracks are linked directly to each other; a skipped spline leaves no gap in the
  // chain and does not stop the rest of the file.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->GetTargetIndex(), 0u);
  EXPECT_EQ(t[1]->GetTargetIndex(), 1u);
  const std::string log = Log();
  EXPECT_NE(log.find("can't create animation:Position\n"), std::string::npos);
  EXPECT_NE(log.find("can't create animation:unknown\n"), std::string::npos);

  // Nothing that makes a track: nothing registered.
  EXPECT_EQ(LoadAnimationFile(Write("none.xml", "<Splines><Spline type='bogus'/></Splines>").c_str()), -1);
  // The one animation counted is that of u.xml.
  EXPECT_EQ(AnimationManager::Instance()->GetAnimationCount(), 1u);
}

TEST_F(SplineTest, StrayElementsHaveNoEffect) {
  // A Spline with no Splines around it; Points and Vertex2 with no track.
  EXPECT_EQ(Load("s1.xml", "<Spline type='position'><Point t='0' x='1'/></Spline>"), nullptr);
  // Being somewhere inside a document is not enough: under another root element the spline makes
  // no track either.
  EXPECT_EQ(Load("s2.xml", "<Root><Spline type='sort'><Point t='0'/></Spline></Root>"), nullptr);
  EXPECT_EQ(Load("s3.xml", "<Point t='0' x='1'/>"), nullptr);
  EXPECT_EQ(Load("s4.xml", "<Splines><Point t='0'/><Vertex2 id='0'><Point t='0'/></Vertex2></Splines>"),
            nullptr);
  EXPECT_EQ(AnimationManager::Instance()->GetAnimationCount(), 0u);
}

TEST_F(SplineTest, MorphVerticesComeFromVertex2Elements) {
  // The vertex count is fixed by "num", so ids 0 to 2 are accepted while 3 and -1 are ignored. The
  // point directly under the spline belongs to no vertex and adds no key: vertex 0 ends with just
  // its own two.
  auto* morph = dynamic_cast<AnimMorph*>(Load("m.xml",
      "<Splines><Spline type='morph' num='3'>"
      "<Point t='0' x='9' y='9'/>"
      "<Vertex2 id='0'><Point t='0' x='1' y='2'/><Point t='1' x='3' y='4'/></Vertex2>"
      "<Vertex2 id='2'><Point f='5' t='0.5' x='5' y='6'/></Vertex2>"
      "<Vertex2 id='3'><Point t='0' x='7' y='7'/></Vertex2>"
      "<Vertex2 id='-1'><Point t='0' x='7' y='7'/></Vertex2>"
      "</Spline>"
      "<Spline type='sort'><Vertex2 id='0'><Point t='0' x='1'/></Vertex2></Spline>"
      "<Spline type='morph' num='-2'><Vertex2 id='0'><Point t='0'/></Vertex2></Spline>"
      "</Splines>"));
  ASSERT_NE(morph, nullptr);
  EXPECT_EQ(morph->GetVertexCount(), 3);
  ASSERT_NE(morph->GetVertexCurve(0), nullptr);
  EXPECT_EQ(morph->GetVertexCurve(0)->GetCount(), 2u);
  EXPECT_FLOAT_EQ(morph->GetVertexCurve(0)->GetKeys()[1].value.y, 4.0f);
  // A vertex the file never mentions has no curve, so a null here is normal for an id within the
  // count.
  EXPECT_EQ(morph->GetVertexCurve(1), nullptr);
  ASSERT_NE(morph->GetVertexCurve(2), nullptr);
  EXPECT_FLOAT_EQ(morph->GetVertexCurve(2)->GetKeys()[0].t, 0.5f);  // no frames here
  EXPECT_EQ(morph->GetVertexCurve(3), nullptr);
  auto* sort = dynamic_cast<AnimSort*>(morph->GetNext());
  ASSERT_NE(sort, nullptr);
  // Points inside a Vertex2 do not fall through to the track around it: the sort track is made but
  // stays without keys.
  EXPECT_EQ(sort->GetCount(), 0u);
  auto* empty = dynamic_cast<AnimMorph*>(sort->GetNext());
  ASSERT_NE(empty, nullptr);
  // A negative "num" counts as no vertices, so even id 0 finds no curve.
  EXPECT_EQ(empty->GetVertexCount(), 0);
  EXPECT_EQ(empty->GetVertexCurve(0), nullptr);
}

TEST_F(SplineTest, UnreadableFilesAndOtherRoutes) {
  const std::string missing = dir_ + "/missing.xml";
  EXPECT_EQ(LoadAnimationFile(missing.c_str()), -1);
  EXPECT_NE(Log().find("Animation not found:" + missing + "\n"), std::string::npos);
  // The spline is begun before the missing end tags make the document fail. The count of 1 further
  // down, after one good document, shows that nothing of it was registered.
  EXPECT_EQ(LoadAnimationFile(Write("broken.xml", "<Splines><Spline type='sort'>").c_str()), -1);
  EXPECT_EQ(LoadAnimationFile(nullptr), -1);

  // A document without the file's name gives an unnamed animation.
  XMLDocumentLoad document(nullptr);
  ASSERT_TRUE(document.Load(Write("anon.xml", "<Splines><Spline type='sort'><Point t='0'/></Spline></Splines>").c_str()));
  ASSERT_EQ(AnimationManager::Instance()->GetAnimationCount(), 1u);
  EXPECT_STREQ(AnimationManager::Instance()->GetAnimationName(0), "");
}

TEST_F(SplineTest, ThroughTheApplicationAndAfterAnError) {
  Application app(nullptr);
  const std::string good = Write("anim/wave.xml", "<Splines><Spline type='sort'><Point t='0'/></Spline></Splines>");
  // This load comes before the error is set and takes id 0; the last count in the test is measured
  // against it.
  EXPECT_EQ(LoadAnimationFile(good.c_str()), 0);
  EXPECT_STREQ(AnimationManager::Instance()->GetAnimationName(0), "wave");

  // While an error stands a document reads only its first element; the
  // track begun there is not left behind.
  app.SetError("earlier failure");
  EXPECT_EQ(LoadAnimationFile(Write("late.xml",
                "<Splines><Spline type='position'><Point t='0'/></Spline>"
                "<Spline type='sort'/></Splines>").c_str()), -1);
  EXPECT_NE(Log().find("Animation not found:"), std::string::npos);
  // Still only "wave": the failed load registered nothing and did not disturb the animation
  // already there.
  EXPECT_EQ(AnimationManager::Instance()->GetAnimationCount(), 1u);
}

// A file played on a small tree, read back at fixed timer steps.
TEST_F(SplineTest, AFilePlayedOnANodeTree) {
  motiontest::SteppedClock clock;
  clock.Settle();
  // Tracks without a name act on the node that plays, and the one named "icon" on the child of
  // that name. The sort frames 0, 8 and 16 are divided by 16, so they are key times 0, 0.5 and 1,
  // not frames of the clock.
  const std::int32_t id = LoadAnimationFile(Write("show/enter.xml",
      "<Splines>"
      "<Spline type='position' time='2'><Point t='0' x='0' y='0'/><Point t='1' x='100' y='50'/></Spline>"
      "<Spline type='alpha'><Point t='0' x='00000000'/><Point t='0.5' x='FF000000'/></Spline>"
      "<Spline type='sort' name='icon'><Point f='0' x='3'/><Point f='8' x='7'/><Point f='16' x='9'/></Spline>"
      "</Splines>").c_str());
  ASSERT_EQ(id, 0);
  TrackProbe top("top");
  // The alpha track is expected to change only the top byte; the 204060 below it must come through
  // every check unaltered.
  top.color = 0xFF204060u;
  auto* icon = new TrackProbe("icon");
  icon->SetParent(&top);
  top.PlayAnimationDefault(id);  // for the first track's 2 s

  struct Expect {
    int frame;
    float x, y;
    // At frame 8 the progress is 8 / 32 = 0.25, halfway to the alpha key at 0.5, hence 7F. From
    // frame 16 on the last alpha key holds. Alpha and sort name no time of their own, yet run over
    // the same 2 seconds as the position.
    std::uint32_t color;
  } expect[] = {
      {0, 0, 0, 0x00204060u},   {8, 25, 12.5f, 0x7F204060u},  {16, 50, 25, 0xFF204060u},
      {24, 75, 37.5f, 0xFF204060u}, {31, 96.875f, 48.4375f, 0xFF204060u},
  };
  int frame = 0;
  // The frame counter carries on from one row to the next, so the rows must stand in rising order
  // of frame.
  for (const Expect& e : expect) {
    for (; frame < e.frame; ++frame) clock.Frame();
    // After n frames the progress is n / 32: Play took the first step.
    EXPECT_FLOAT_EQ(top.GetPosition().x, e.x) << e.frame;
    EXPECT_FLOAT_EQ(top.GetPosition().y, e.y) << e.frame;
    EXPECT_EQ(top.color, e.color) << e.frame;
  }
  // By frame 31 the layer has been set just twice, at the start and when the key at 0.5 was
  // reached: a sort track acts when its key changes, not on every frame.
  EXPECT_EQ(icon->Only("layer"), (std::vector<std::string>{"layer 3 lowest recursive",
                                                           "layer 7 lowest recursive"}));
  clock.Frame();  // frame 32: the end
  EXPECT_FLOAT_EQ(top.GetPosition().x, 100);
  EXPECT_EQ(icon->Only("layer").back(), "layer 9 lowest recursive");
  // The file does not ask for a loop, so the step that reaches progress 1 applies the last keys
  // and also ends the playing.
  EXPECT_EQ(AnimationManager::Instance()->CountPlaying(), 0u);
}

}  // namespace
