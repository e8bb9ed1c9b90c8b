// Particle files: what each element and attribute stores (absent attributes
// store 0, absent elements keep the defaults), the program-wide current name,
// the limit held to what an effect can have, textures, files that include
// other particle files (and themselves), and reading a file twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/particles/ParticleLoad.h"
#include "tests/render/ParticleFixture.h"

using math::vector2;

namespace {

// Shared ground for the tests below: each one writes its XML, lets the real loader read it, and
// then compares the fields of the record the manager holds.
class ParticleFiles : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    // The override replaces the base set-up, so it has to be called by hand, and before Open.
    ParticleFixture::SetUp();
    Open();
  }
  // One Particle element named "p" holding the children.
  const ParticleDef* Load(const std::string& children, const std::string& attributes = "") {
    // Both strings go into the XML as they are, attributes inside the opening tag and children
    // between the tags, so callers must pass well-formed text. A failed load returns null, which
    // is why callers assert on the result before reading it.
    if (!LoadParticles("<Particles><Particle name=\"p\" " + attributes + ">" + children +
                       "</Particle></Particles>"))
      return nullptr;
    // This points at the manager's own record. A second Load in the same test overwrites that
    // record, so an earlier pointer then shows the new values.
    return Manager()->FindDefinition("p");
  }
};

TEST_F(ParticleFiles, AParticleWithOnlyANameStoresNoLimitAndFinishesAtItsFirstStep) {
  const ParticleDef* d = Load("");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->limit, 0u);
  EXPECT_EQ(d->intensity, 0.0f);
  EXPECT_EQ(d->blend, 0u);
  EXPECT_EQ(d->texture, kNoTexture);
  EXPECT_EQ(d->sort, 0);
  // The children's fields keep their defaults.
  EXPECT_EQ(d->pointCount, 1u);
  EXPECT_EQ(d->zoneSize, vector2(10.0f, 10.0f));
  EXPECT_EQ(d->beginColor, 0xFFFF0000u);
  EXPECT_EQ(d->middleColor, 0xFF00FF00u);
  EXPECT_EQ(d->endColor, 0xFF0000FFu);
  EXPECT_EQ(d->middleSize, 20.0f);
  EXPECT_EQ(d->endTime, 0.7f);
  EXPECT_EQ(d->lifeValue, 2.0f);
  EXPECT_EQ(d->lifeDelta, 1.0f);
  EXPECT_EQ(d->velocity, vector2(10.0f, 10.0f));
  EXPECT_EQ(d->velocityDelta, 5.0f);
  // Two pi as a float: by default the angle range is a full turn.
  EXPECT_EQ(d->maxAngle, 6.2831855f);
  EXPECT_EQ(d->gravity, vector2(0.0f, -5.0f));
  EXPECT_EQ(d->friction, 0.1f);
  EXPECT_EQ(d->typeFlags, 0u);

  // A limit of 0 does not make Spawn fail; the emitter exists with an empty sprite.
  ParticleEmitter* e = Manager()->Spawn(nullptr, "p", 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSprite()->GetCount(), 0u);
  Manager()->Update(0.02f);  // the first step finds it empty
  EXPECT_TRUE(finished.empty());
  // The emitter is reported one update after the effect was found empty, so finished must still be
  // empty before this call. Don't use e after it, because the manager lets go of the effect here.
  Manager()->Update(0.02f);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(Manager()->GetLiveCount(), 0u);
}

TEST_F(ParticleFiles, EachChildElementStoresEveryAttributeItReads) {
  const struct {
    const char* children;
    std::function<void(const ParticleDef&)> check;
  } cases[] = {
      {R"(<begin color="80"/>)",
       [](const ParticleDef& d) {
         // Two digits land in the top byte, the alpha, and leave the colour bytes 0. Six digits,
         // as in the next row, fill the three colour bytes and leave the alpha 0.
         EXPECT_EQ(d.beginColor, 0x80000000u);
         EXPECT_EQ(d.beginTime, 0.0f);
         EXPECT_EQ(d.beginSize, 0.0f);
       }},
      {R"(<middle color="FF8000" time="0.4" size="3"/><end size="2"/>)",
       [](const ParticleDef& d) {
         EXPECT_EQ(d.middleColor, 0x00FF8000u);
         EXPECT_EQ(d.middleTime, 0.4f);
         EXPECT_EQ(d.middleSize, 3.0f);
         // A colour is the exception among absent attributes: it becomes opaque white, not 0. The
         // missing time does store 0, replacing the default 0.7.
         EXPECT_EQ(d.endColor, 0xFFFFFFFFu);  // no colour
         EXPECT_EQ(d.endTime, 0.0f);
         EXPECT_EQ(d.endSize, 2.0f);
         EXPECT_EQ(d.beginColor, 0xFFFF0000u);  // no begin element
       }},
      {R"(<lifetime val="3"/><gravity x="1"/><spring val="2.5"/>)",
       [](const ParticleDef& d) {
         EXPECT_EQ(d.lifeValue, 3.0f);
         EXPECT_EQ(d.lifeDelta, 0.0f);
         // The element is present, so its missing y stores 0 and the default -5 is lost.
         EXPECT_EQ(d.gravity, vector2(1.0f, 0.0f));
         EXPECT_EQ(d.spring, 2.5f);
       }},
      {R"(<velocity x="1" y="-2" mina="0.1" maxa="0.2" friction="0.3" delta="0.4" velocity_type="NORMAL"/>)",
       [](const ParticleDef& d) {
         EXPECT_EQ(d.velocity, vector2(1.0f, -2.0f));
         EXPECT_EQ(d.minAngle, 0.1f);
         EXPECT_EQ(d.maxAngle, 0.2f);
         EXPECT_EQ(d.friction, 0.3f);
         EXPECT_EQ(d.velocityDelta, 0.4f);
         EXPECT_EQ(d.typeFlags, 1u);
       }},
      {R"(<velocity velocity_type="NORMAL"/><velocity velocity_type="TANGENT"/>)",
       [](const ParticleDef& d) {
         // Type bits add up over repeated elements: NORMAL is 1 and TANGENT is 2, so 1 | 2 gives
         // 3, the same value as center alone. The plain numbers are replaced instead, so friction
         // drops from 0.1 to 0.
         EXPECT_EQ(d.typeFlags, 3u);  // read as CENTER
         EXPECT_EQ(d.friction, 0.0f);
         EXPECT_EQ(d.maxAngle, 0.0f);
       }},
      {R"(<velocity velocity_type="center"/>)",
       [](const ParticleDef& d) { EXPECT_EQ(d.typeFlags, 3u); }},
      {R"(<velocity velocity_type="sideways"/>)",
       [](const ParticleDef& d) { EXPECT_EQ(d.typeFlags, 0u); }},
      {R"(<deviation time_scale="1" time_offset="2" time_freq="3" vel_scale="4" vel_offset="5" vel_freq="6"/>)",
       [](const ParticleDef& d) {
         EXPECT_EQ(d.timeScale, 1.0f);
         EXPECT_EQ(d.timeOffset, 2.0f);
         EXPECT_EQ(d.timeFrequency, 3.0f);
         EXPECT_EQ(d.velocityScale, 4.0f);
         EXPECT_EQ(d.velocityOffset, 5.0f);
         EXPECT_EQ(d.velocityFrequency, 6.0f);
       }},
      {R"(<attractor x="7" y="8" influence="9" influence_type="Sqrt" force_type="TANGENT"/>)",
       [](const ParticleDef& d) {
         EXPECT_EQ(d.attractor, vector2(7.0f, 8.0f));
         EXPECT_EQ(d.influence, 9.0f);
         // Influence and force have their own bits: 768 for Sqrt and 16 for TANGENT. The next row
         // adds a velocity type to show that the three don't disturb each other: 2 | 256 | 32.
         EXPECT_EQ(d.typeFlags, 768u | 16u);
       }},
      {R"(<velocity velocity_type="TANGENT"/><attractor influence_type="LINEAR" force_type="CENTER"/>)",
       [](const ParticleDef& d) { EXPECT_EQ(d.typeFlags, 2u | 256u | 32u); }},
      {R"(<zone sizex="50"/>)",
       [](const ParticleDef& d) { EXPECT_EQ(d.zoneSize, vector2(50.0f, 10.0f)); }},
      {R"(<zone sizex="0" sizey="-3"/>)",
       [](const ParticleDef& d) { EXPECT_EQ(d.zoneSize, vector2(10.0f, -3.0f)); }},
  };
  // The zone rows differ from the other elements: a size that is absent or 0 keeps the default 10,
  // while -3 is stored as given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.children);
    // Each row reloads the same definition, so nothing may leak from the row before: the first
    // stores 0x80000000 as beginColor, and the second expects the default 0xFFFF0000 again.
    const ParticleDef* d = Load(c.children);
    ASSERT_NE(d, nullptr);
    c.check(*d);
  }
}

TEST_F(ParticleFiles, TheParticleElementReadsItsOwnAttributes) {
  // The texture must exist before the load, since the name is looked up while the file is read.
  const std::uint32_t spark = MakeTexture("spark.png", 8, 8);
  const ParticleDef* d =
      Load("", R"(limit="40" intensity="12.5" blend="ADDITIVE" texture="spark.png" sort="-3")");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->limit, 40u);
  EXPECT_EQ(d->intensity, 12.5f);
  EXPECT_EQ(d->blend, BLEND_ADDITIVE);
  EXPECT_EQ(d->texture, spark);
  EXPECT_EQ(d->sort, -3);
  // One reference belongs to the texture made above, the other to the definition.
  EXPECT_EQ(gfx->Refs(spark), 2);
  // The definition's texture is given back with the manager.
  Singleton<ParticleManager>::Destroy();
  EXPECT_EQ(gfx->Refs(spark), 1);

  // The old d went with the manager, so it must be assigned again before it is read. A missing
  // texture does not fail the load; it is logged and stored as kNoTexture.
  d = Load("", R"(texture="nowhere.png")");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->texture, kNoTexture);
  EXPECT_TRUE(Logged("Texture not found:nowhere.png"));
}

TEST_F(ParticleFiles, ALimitBeyondWhatAnEffectCanHoldIsClampedWithALogLine) {
  // A null line marks the row that must log nothing. The text -1 wraps to the unsigned 4294967295
  // and is then clamped like any other number that is too large.
  const struct {
    const char* limit;
    std::uint32_t stored;
    const char* line;
  } cases[] = {{"65536", 65536, nullptr},
               {"65537", 65536, "Particle limit clamped:p 65537 to 65536"},
               {"-1", 65536, "Particle limit clamped:p 4294967295 to 65536"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const ParticleDef* d = Load("", std::string("limit=\"") + c.limit + "\"");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->limit, c.stored);
    if (c.line) {
      EXPECT_TRUE(Logged(c.line));
    }
  }
  // The other two messages name 65537 and 4294967295 after the p, so this text could only come
  // from the row that sits exactly on the limit.
  EXPECT_EQ(Log().find("Particle limit clamped:p 65536"), std::string::npos);
  // An effect of the largest limit is made whole.
  ParticleEmitter* e = Manager()->Spawn(nullptr, "p", 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSprite()->GetCapacity(), 65536u);
  // Without an intensity the whole limit is born at once in Spawn, so the count is full before any
  // update.
  EXPECT_EQ(e->GetSprite()->GetCount(), 65536u);
}

TEST_F(ParticleFiles, TheCurrentNameCarriesFromElementToElement) {
  // The name outlives a load and a test, so it is cleared first; otherwise the nameless first
  // element would define whatever name was set last.
  ParticleLoad::SetCurrentName(nullptr);
  ASSERT_TRUE(LoadParticles(R"(<Particles>
    <Particle limit="1"/>
    <Particle name="fire" limit="2"/>
    <Particle limit="3"><begin color="80"/></Particle>
  </Particles>)"));
  // Three elements make two records: the third has no name, takes fire from the second and
  // overwrites its limit 2 with 3.
  ASSERT_EQ(Manager()->GetDefinitionCount(), 2u);
  ASSERT_NE(Manager()->FindDefinition(""), nullptr);
  EXPECT_EQ(Manager()->FindDefinition("")->limit, 1u);
  const ParticleDef* fire = Manager()->FindDefinition("fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->limit, 3u);
  EXPECT_EQ(fire->beginColor, 0x80000000u);
  EXPECT_EQ(ParticleLoad::GetCurrentName(), "fire");
  EXPECT_EQ(Manager()->FindDefinition("Fire"), nullptr);

  // Reading the file again overwrites the same records.
  ASSERT_TRUE(LoadParticles(R"(<Particles><Particle name="fire" limit="9"/></Particles>)"));
  // The address must stay the same, because running effects point at their definition.
  EXPECT_EQ(Manager()->FindDefinition("fire"), fire);
  EXPECT_EQ(fire->limit, 9u);
  // The record goes back to its defaults before it is read again, so the colour from the first
  // file does not survive.
  EXPECT_EQ(fire->beginColor, 0xFFFF0000u);
}

TEST_F(ParticleFiles, ChildElementsOutsideAParticleChangeNothing) {
  ASSERT_TRUE(LoadParticles(R"(<Particles>
    <begin color="80"/><zone texture="nowhere.tga" sizex="4"/>
    <Particle name="calm"/>
  </Particles>)"));
  // The stray elements come before calm, so values carried over would show there as another colour
  // or a zone width of 4.
  EXPECT_EQ(Manager()->GetDefinitionCount(), 1u);
  const ParticleDef* calm = Manager()->FindDefinition("calm");
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->beginColor, 0xFFFF0000u);
  EXPECT_EQ(calm->zoneSize, vector2(10.0f, 10.0f));
  // Nor does a file of them alone, or of other elements.
  ASSERT_TRUE(LoadParticles(R"(<zone sizex="3"/>)", "zone.xml"));
  EXPECT_EQ(Manager()->GetDefinitionCount(), 1u);
}

TEST_F(ParticleFiles, AFileNamedByAParticleIsReadInItsPlaceUnderItsName) {
  // This Particle has no name of its own, so it is stored under the name the including element
  // sets.
  Write("smoke.xml", R"(<Particles><Particle limit="7"/></Particles>)");
  Write("named.xml", R"(<Particles><Particle name="puff" limit="3"/></Particles>)");
  ASSERT_TRUE(
      LoadParticles("<Particles>"
                    "<Particle filename=\"" +
                    dir +
                    "/smoke.xml\" name=\"smoke\" limit=\"50\">"
                    "<zone texture=\"nowhere.tga\"/><begin color=\"80\"/></Particle>"
                    "<Particle filename=\"" +
                    dir +
                    "/named.xml\" name=\"ignored\"/>"
                    "<Particle limit=\"4\"/>"
                    "</Particles>"));
  const ParticleDef* smoke = Manager()->FindDefinition("smoke");
  ASSERT_NE(smoke, nullptr);
  // The including element defines nothing and its children are ignored.
  EXPECT_EQ(smoke->limit, 7u);
  EXPECT_EQ(smoke->beginColor, 0xFFFF0000u);
  // The name was set before named.xml was read, but the Particle in there changed it to puff
  // before anything was stored.
  EXPECT_EQ(Manager()->FindDefinition("ignored"), nullptr);
  // After a file, the name is what that file set last.
  const ParticleDef* puff = Manager()->FindDefinition("puff");
  ASSERT_NE(puff, nullptr);
  // The nameless element after the include lands on puff and turns its limit from 3 into 4.
  EXPECT_EQ(puff->limit, 4u);
  EXPECT_EQ(Manager()->GetDefinitionCount(), 2u);
  // Without a name, the name becomes empty.
  ASSERT_TRUE(LoadParticles("<Particles><Particle filename=\"" + dir + "/smoke.xml\"/></Particles>",
                            "unnamed.xml"));
  // The including element sets the name even when it has none, so the 7 goes to the empty name and
  // not to puff, which was current before.
  ASSERT_NE(Manager()->FindDefinition(""), nullptr);
  EXPECT_EQ(Manager()->FindDefinition("")->limit, 7u);
}

TEST_F(ParticleFiles, AFileThatIncludesItselfIsReadOnce) {
  // Built from the same folder and name as the file loaded below, so that the loader can recognise
  // it.
  const std::string self = dir + "/self.xml";
  const std::string ring = dir + "/ring.xml";
  Write("ring.xml", "<Particles><Particle filename=\"" + self +
                        "\" name=\"back\"/><Particle limit=\"6\"/></Particles>");
  ASSERT_TRUE(
      LoadParticles("<Particles><Particle name=\"a\" limit=\"2\"/>"
                    "<Particle filename=\"" +
                        self +
                        "\" name=\"b\"/>"
                        "<Particle limit=\"4\"/>"
                        "<Particle filename=\"" +
                        ring +
                        "\" name=\"c\"/>"
                        "</Particles>",
                    "self.xml"));
  // A refused include is only logged; the outer load still succeeds and goes on with its next
  // element.
  EXPECT_TRUE(Logged("Data file is being loaded already:" + self));
  // The records are a, b and back. The refused include had already set b, so limit 4 goes there; c
  // is replaced by back inside ring.xml before anything is stored under it.
  ASSERT_EQ(Manager()->GetDefinitionCount(), 3u);
  EXPECT_EQ(Manager()->FindDefinition("a")->limit, 2u);
  EXPECT_EQ(Manager()->FindDefinition("b")->limit, 4u);
  // The ring's way back is refused too; its own Particle takes the name it
  // set before.
  EXPECT_EQ(Manager()->FindDefinition("back")->limit, 6u);
}

}  // namespace
