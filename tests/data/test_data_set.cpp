// The shipped data set loads through the engine without a complaint, and
// holds every name that the game, the panels and the configuration ask for.
#include <cstdio>
#include <map>
#include <set>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/StringTable.h"
#include "render/motion/AnimationManager.h"
#include "render/scene/ModelDefinition.h"
#include "render/text/gfxFont.h"
#include "tests/data/DataSetFixture.h"

namespace {

using namespace datatest;

// Adds a lookup by name to the data set fixture: the id that FindModelId gives goes straight into
// GetModelDef, and the tests read a null result as a missing model. It goes through gfx, so the
// test that uses it starts the renderer and loads the configuration first.
class ShippedData : public DataSet {
 protected:
  const ModelDefinition* Model(const std::string& name) {
    return gfx->GetModelDef(gfx->FindModelId(name.c_str()));
  }
};

TEST_F(ShippedData, EveryFileTheConfigurationNamesLoadsWithoutAComplaint) {
  StartRenderer();
  const std::vector<std::string> loaded = LoadConfiguration();
  // Without a floor on the count, a configuration that loaded nothing would also raise no
  // complaint and pass.
  EXPECT_GE(loaded.size(), 7u);
  // Every picture the models name, loaded as the loading panel loads them.
  for (int id = 0; ModelDefinition* d = gfx->GetModelDef(id); ++id) {
    // Each load is paired with a release, so pictures do not pile up over the walk. EXPECT rather
    // than ASSERT lets the walk go on, so one run names all the pictures that fail.
    auto load = [&](const ImageRecord& r) {
      if (!r.texture) return;
      const std::uint32_t t = gfx->LoadTexture(r.texture);
      EXPECT_NE(t, kNoTexture) << r.texture;
      gfx->ReleaseTexture(t);
    };
    // A model holds pictures of its own and further ones in each of its animations; both lists are
    // walked.
    for (std::uint32_t i = 0; i < d->imageCount; ++i) load(d->images[i]);
    for (std::uint32_t a = 0; a < d->animationCount; ++a)
      for (std::uint32_t i = 0; i < d->animations[a].imageCount; ++i) load(d->animations[a].images[i]);
  }
  // Read after the picture loads, so that a complaint raised by one of them counts as well.
  // Comparing with an empty list, not just its size, prints the complaints when the test fails.
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
  EXPECT_TRUE(testenv::FileExists("Resources/icon101.png"));
}

TEST_F(ShippedData, TheStringTableBesideTheProgramIsItsUtf8SourceInUtf16WithAMark) {
  const std::string source = testenv::ReadFile(testenv::SourcePath("data/Data/Text/strings_EN.txt"));
  ASSERT_FALSE(source.empty());
  // FF FE is the byte order mark of little-endian UTF-16, which is why the loop below writes the
  // low byte first.
  std::string expected = "\xFF\xFE";
  for (char c : source) {
    // Widening a byte by adding a zero is right for ASCII alone. Where char is signed, a byte from
    // 0x80 up is negative and stops the test here.
    ASSERT_GT(c, 0) << "the English table is plain ASCII";
    expected += c;
    // The high byte: "A", 0x41, becomes 41 00.
    expected += '\0';
  }
  // Compared inside EXPECT_TRUE so that a mismatch does not print both whole files.
  EXPECT_TRUE(testenv::ReadFile("Data/Text/strings_EN.txt") == expected);
}

TEST_F(ShippedData, TheGameFindsItsModelsFontsSoundsMusicAndTexts) {
  StartRenderer();
  LoadConfiguration();
  for (int v = 0; v <= 10; ++v) {
    // The last step stands for 100, so the names run "0_hor", "0_vert" up to "9_vert", then
    // "100_hor" and "100_vert".
    const std::string value = v == 10 ? "100" : std::to_string(v);
    for (const char* family : {"_hor", "_vert"}) {
      SCOPED_TRACE(value + family);
      const ModelDefinition* d = Model(value + family);
      ASSERT_NE(d, nullptr);
      // An ASSERT, because the next lines read animations[0].
      ASSERT_EQ(d->animationCount, 1u);
      EXPECT_EQ(d->animations[0].imageCount, 21u);
      EXPECT_EQ(d->animations[0].frameLists, nullptr);
    }
    // Hints are asked for the values 0 to 9, as "0_h0" to "9_h3"; 100 has none to look for.
    if (v == 10) continue;
    for (int o = 0; o < 4; ++o) {
      const ModelDefinition* hint = Model(value + "_h" + std::to_string(o));
      ASSERT_NE(hint, nullptr) << value << "_h" << o;
      EXPECT_EQ(hint->imageCount, 1u);
    }
  }
  for (int size = 0; size < 4; ++size)
    for (const char* tile : {"back_chip", "passive"}) {
      const ModelDefinition* d = Model(tile + std::to_string(size));
      ASSERT_NE(d, nullptr) << tile << size;
      // The value count is written at the tile's corner, inside its cell.
      ASSERT_NE(d->bounds, nullptr);
      // Cell widths in pixels by size index, the largest first: "passive2" may be at most 62 wide.
      // The height is not checked.
      const int cells[4] = {78, 70, 62, 54};
      EXPECT_LE(d->bounds->max.x - d->bounds->min.x, static_cast<float>(cells[size]));
    }
  for (const char* level : {"b_act", "b_done", "b_cur", "b_curdone"}) {
    const ModelDefinition* d = Model(level);
    ASSERT_NE(d, nullptr) << level;
    EXPECT_EQ(d->imageCount, 4u);
    EXPECT_NE(d->hitZone, nullptr);
  }

  // The default font comes first; the chips write their counts in "text".
  ASSERT_GE(gfx->GetFontCount(), 2);
  EXPECT_EQ(gfx->GetFontIndex("main"), 0);
  EXPECT_GE(gfx->GetFontIndex("text"), 0);
  for (int id = 0; id < gfx->GetFontCount(); ++id) {
    const gfxFont* f = gfx->GetFont(id);
    EXPECT_NE(f->GetTexture(), kNoTexture);
    // The printable ASCII characters, space to tilde, 95 in each font.
    for (char16_t c = 32; c < 127; ++c) EXPECT_NE(f->GetLetter(static_cast<std::uint16_t>(c)), nullptr) << id;
  }

  for (const char* sound : {"click", "rotate", "win", "default"})
    EXPECT_NE(SoundManager::Instance()->FindSound(sound), nullptr) << sound;
  for (const char* music : {"menu", "play"}) EXPECT_NE(MusicManager::Instance()->FindMusic(music), nullptr);
  EXPECT_TRUE(GetStringTable()->Has("ID_URL"));
  for (const char* animation : {"fade_in", "fade_out"})
    EXPECT_GE(AnimationManager::Instance()->FindAnimation(animation), 0) << animation;
}

// What the panel files name must be in the data: models, styles, fonts,
// animations, music and string-table keys; and the panels and controls the
// game and the engine look for by name must be there.
TEST_F(ShippedData, ThePanelsNameOnlyWhatTheDataHasAndHaveWhatTheGameLooksFor) {
  // This test reads the files as plain XML and starts no renderer, so it compares names with names
  // and not loaded objects.
  std::set<std::string> models, styles, fonts, animations, musics;
  auto collect = [](const std::string& file, const char* element, const char* attribute,
                    std::set<std::string>& into) {
    auto doc = ReadXml(file);
    Walk(doc->RootElement(), [&](const TiXmlElement* e) {
      if (std::string(e->Value()) == element) into.insert(Attribute(e, attribute));
    });
  };
  // Both model files fill one set, since a control may name a model from either.
  collect("Data/Models/gui.xml", "Model", "id", models);
  collect("Data/Models/chips.xml", "Model", "id", models);
  collect("Data/styles.xml", "Style", "name", styles);
  collect("Data/fonts.xml", "Font", "name", fonts);
  collect("Data/music.xml", "Music", "name", musics);
  std::set<std::string> animationFiles;
  collect("Data/animations.xml", "Animation", "name", animationFiles);
  for (const std::string& f : animationFiles) {
    // An animation goes by its file name without folder and extension: in "a/b/fade_in.xml" the
    // last slash is at 3 and the dot at 11, so 11 - 3 - 1 = 7 characters from 4 on give "fade_in".
    // The dot is sought from the slash on, so one in a folder name does no harm.
    const std::size_t slash = f.find_last_of('/');
    animations.insert(f.substr(slash + 1, f.find('.', slash) - slash - 1));
  }
  StringTable strings;
  ASSERT_TRUE(strings.LoadLocalisation("Data/Text/strings_EN.txt"));

  auto panels = ReadXml("Data/panels.xml");
  // The pointers lead into the panels document, which has to outlive this map. Of two panels with
  // one name, the later would replace the earlier.
  std::map<std::string, const TiXmlElement*> byName;
  for (const TiXmlElement* p = panels->RootElement()->FirstChildElement("Panel"); p;
       p = p->NextSiblingElement("Panel"))
    byName[Attribute(p, "name")] = p;
  for (const auto& [panel, p] : byName) {
    if (p->Attribute("music")) {
      EXPECT_TRUE(musics.count(Attribute(p, "music"))) << panel;
    }
    const TiXmlElement* t = p->FirstChildElement("Transitions");
    ASSERT_NE(t, nullptr) << panel;
    EXPECT_NE(t->FirstChildElement("FadeIn"), nullptr) << panel;
    EXPECT_NE(t->FirstChildElement("FadeOut"), nullptr) << panel;
    Walk(p->FirstChildElement(), [&](const TiXmlElement* e) {
      const std::string what = e->Value();
      // Names the panel, element and control in any failure below, so the checks carry no message
      // of their own.
      SCOPED_TRACE(panel + " " + what + " " + Attribute(e, "name"));
      if (what == "PanelControl") {
        if (e->Attribute("mdl_idx")) { EXPECT_TRUE(models.count(Attribute(e, "mdl_idx"))); }
        if (e->Attribute("style")) { EXPECT_TRUE(styles.count(Attribute(e, "style"))); }
        if (e->Attribute("animation")) { EXPECT_TRUE(animations.count(Attribute(e, "animation"))); }
      } else if (what == "FadeIn" || what == "FadeOut") {
        EXPECT_TRUE(animations.count(Attribute(e, "name")));
      } else if (what == "Text") {
        if (e->Attribute("font")) { EXPECT_TRUE(fonts.count(Attribute(e, "font"))); }
        const std::string text = Attribute(e, "text");
        // A text that starts with "$ID_" is a key into the string table, stored there without the
        // dollar sign: "$ID_URL" is looked up as "ID_URL". Other texts are not looked up.
        if (text.rfind("$ID_", 0) == 0) { EXPECT_TRUE(strings.Has(text.substr(1).c_str())); }
      } else if (what == "Action" && Attribute(e, "name").find("panel") != std::string::npos) {
        // An action with "panel" in its name has a panel's name as its param.
        EXPECT_TRUE(byName.count(Attribute(e, "param")));
      }
    });
  }
  auto styleDoc = ReadXml("Data/styles.xml");
  Walk(styleDoc->RootElement(), [&](const TiXmlElement* e) {
    // A Style's own name is the style's; a name on another element here is a font's.
    if (e->Attribute("name") && std::string(e->Value()) != "Style") {
      EXPECT_TRUE(fonts.count(Attribute(e, "name"))) << Attribute(e, "name");
    }
  });

  // The panels by the names the engine and the game open.
  for (const char* name : {"Loading", "MainMenu", "Gameplay", "Win", "GlobalPause", "Options", "ExitAsk"})
    ASSERT_TRUE(byName.count(name)) << name;
  // The ASSERT above has to come first: byName[...] on an absent name would insert a null pointer,
  // which the lookups from here on would follow.
  for (const char* modal : {"Win", "GlobalPause", "Options", "ExitAsk"})
    EXPECT_EQ(Attribute(byName[modal], "modal"), "true") << modal;
  // Controls by name prefix and kind in a panel; the actions of a button.
  auto control = [&](const char* panel, const std::string& prefix) -> const TiXmlElement* {
    const TiXmlElement* found = nullptr;
    Walk(byName[panel]->FirstChildElement(), [&](const TiXmlElement* e) {
      // The first match in walk order wins, and null comes back when there is none.
      if (!found && std::string(e->Value()) == "PanelControl" &&
          Attribute(e, "name").rfind(prefix, 0) == 0)
        found = e;
    });
    return found;
  };
  auto actions = [](const TiXmlElement* c) {
    // A null control gives an empty list, so a missing button fails its comparison instead of
    // crashing. The lists are compared whole: an extra action fails too.
    std::vector<std::string> out;
    for (const TiXmlElement* a = c ? c->FirstChildElement("Action") : nullptr; a;
         a = a->NextSiblingElement("Action"))
      out.push_back(Attribute(a, "name"));
    return out;
  };
  auto keys = [](const TiXmlElement* p) {
    std::set<std::string> out;
    Walk(p->FirstChildElement(), [&](const TiXmlElement* e) {
      if (std::string(e->Value()) == "Shortcut") out.insert(Attribute(e, "val"));
    });
    return out;
  };
  ASSERT_NE(control("Loading", "progress"), nullptr);
  EXPECT_EQ(Attribute(control("Loading", "progress"), "type"), "Progress");
  for (int n = 1; n <= 40; ++n) {
    char name[8];
    // Two digits keep the prefix search exact: "b_1" would also match "b_10", while "b_01" does
    // not.
    std::snprintf(name, sizeof name, "b_%02i", n);
    const TiXmlElement* b = control("MainMenu", name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(actions(b), std::vector<std::string>{"startlevel"}) << name;
    ASSERT_NE(b->FirstChildElement("Text"), nullptr) << name;
    // The label has no leading zero: "b_07" shows "7".
    EXPECT_EQ(Attribute(b->FirstChildElement("Text"), "text"), std::to_string(n));
  }
  EXPECT_EQ(actions(control("MainMenu", "website")), std::vector<std::string>{"url"});
  EXPECT_EQ(actions(control("Gameplay", "type_btn")), std::vector<std::string>{"type"});
  EXPECT_NE(control("Gameplay", "text"), nullptr);
  for (const char* name : {"rs", "prev", "next", "go_on"})
    EXPECT_EQ(actions(control("Win", name)), std::vector<std::string>{"winlevel"}) << name;
  // Any other way off the win panel would leave the level undone.
  Walk(byName["Win"]->FirstChildElement(), [&](const TiXmlElement* e) {
    // Controls without an action are passed over, as they lead nowhere.
    if (std::string(e->Value()) == "PanelControl" && e->FirstChildElement("Action")) {
      EXPECT_EQ(actions(e), std::vector<std::string>{"winlevel"}) << Attribute(e, "name");
    }
  });
  EXPECT_EQ(Attribute(control("Options", "snd"), "type"), "Sliderhor");
  EXPECT_EQ(Attribute(control("Options", "mus"), "type"), "Sliderhor");
  EXPECT_EQ(Attribute(control("Options", "fullscreen"), "type"), "Checkbox");
  EXPECT_EQ(actions(control("Options", "fullscreen")), std::vector<std::string>{"fullscreen"});
  EXPECT_EQ(actions(control("ExitAsk", "yes")), std::vector<std::string>{"exit"});
  for (const char* dialog : {"Win", "GlobalPause", "Options", "ExitAsk"}) {
    // Each dialog must answer both keys, whereas the main menu and the gameplay panel are held to
    // ESC alone.
    const std::set<std::string> k = keys(byName[dialog]);
    EXPECT_TRUE(k.count("ESC")) << dialog;
    EXPECT_TRUE(k.count("ENTER")) << dialog;
  }
  EXPECT_TRUE(keys(byName["MainMenu"]).count("ESC"));
  EXPECT_TRUE(keys(byName["Gameplay"]).count("ESC"));
}

}  // namespace
