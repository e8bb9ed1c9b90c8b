// The start-up configuration: the logo pass and the full pass, the six
// configuration elements, the loading panel and its failures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "gui/LogoObject.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlProgress.h"
#include "gui/PanelManager.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// Drives the application's start-up from configurations written to disk for each test, then checks
// the panel stack, the log, the error text and the exit state. A configuration without a Logo
// element is worked through inside Start, so its data errors come back as the result. With logos,
// Start returns once the first is showing, and frames must be run before the data files are read
// and the loading panel opens. Panels named by the configuration must therefore be in a data file
// written before Start is called. The pending panel opens when the texture queue has been worked
// off.
class StartupTest : public GuiTest {
 protected:
  // Writes the configuration (with %DIR% for the test's folder) and runs
  // the first pass, as the game's start-up does.
  bool Start(std::string xml, bool withLogos = true) {
    // Each search begins at the front again, so the folder's own path must not contain the marker
    // or the loop would not end. The 5 is the marker's length.
    for (std::size_t at; (at = xml.find("%DIR%")) != std::string::npos;) xml.replace(at, 5, dir);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(testenv::WriteFile(PathOf("config.xml"), xml));
    return app->LoadConfig(PathOf("config.xml").c_str(), withLogos);
  }
  void Write(const std::string& name, const std::string& xml) {
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(testenv::WriteFile(PathOf(name), xml));
  }
  // The stack in its own order, as text: "-" for an entry without a pane, "logo" for any logo
  // whatever its name, otherwise the pane's name.
  std::vector<std::string> Stack() {
    std::vector<std::string> out;
    for (const PanelManager::Entry& e : Panels()->GetStack())
      out.push_back(!e.pane ? "-" : dynamic_cast<LogoObject*>(e.pane) ? "logo" : e.pane->GetName());
    return out;
  }
};

}  // namespace

TEST_F(StartupTest, AMissingDataFileEndsTheWalkWithItsError) {
  Write("a.xml", "<Panels><Panel name=\"A\"/></Panels>");
  Write("b.xml", "<Panels><Panel name=\"B\"/></Panels>");
  EXPECT_FALSE(Start(R"(<Config><Data name="%DIR%/a.xml"/><Data name="%DIR%/missing.xml"/>
      <Data name="%DIR%/b.xml"/><Data name="%DIR%/b.xml"/></Config>)"));
  const std::string missing = PathOf("missing.xml");
  // The log also gets a line for config.xml, but the error text keeps the name of the data file
  // that failed.
  EXPECT_STREQ(app->GetError(), ("can't load data:" + missing).c_str());
  // From the first data file on: the missing file is tried and refused, the
  // configuration's walk ends there, and the files after it are not read.
  std::vector<std::string> lines;
  std::istringstream log(Log());
  for (std::string line; std::getline(log, line);)
    if (!lines.empty() || line == "Loading:" + PathOf("a.xml") + "...") lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"Loading:" + PathOf("a.xml") + "...",
                                             "Loading:" + missing + "...",
                                             "can't load data:" + missing,
                                             "can't load data:" + PathOf("config.xml")}));
  // What was loaded before the failure stays registered; nothing is rolled back.
  EXPECT_NE(Panels()->FindPanelDescriptor("A"), nullptr);
  EXPECT_EQ(Panels()->FindPanelDescriptor("B"), nullptr);
}

// The configuration itself fails with "can't load:", a data file with "can't load data:". For
// broken XML only the refusal is checked.
TEST_F(StartupTest, AnUnreadableConfigurationIsTheErrorText) {
  EXPECT_FALSE(app->LoadConfig(PathOf("none.xml").c_str(), true));
  EXPECT_STREQ(app->GetError(), ("can't load:" + PathOf("none.xml")).c_str());
  Write("broken.xml", "<Config><Logo name=");
  EXPECT_FALSE(app->LoadConfig(PathOf("broken.xml").c_str(), true));
}

// A language counts only with two characters, and its letter case is kept: "fr" stays, while "E",
// "ENG" and "../x" give EN. A negative fade time gives the default of 3 s. The rows share one
// application, so EN after "fr" also shows that each pass starts from the defaults.
TEST_F(StartupTest, LanguageAndFadeTime) {
  struct Case {
    const char* attributes;
    const char* language;
    float fade;
  } cases[] = {
      {"", "EN", 3.0f},
      {"local=\"DE\" fader=\"1.5\"", "DE", 1.5f},
      {"local=\"fr\" fader=\"-2\"", "fr", 3.0f},
      {"local=\"../x\"", "EN", 3.0f},
      {"local=\"E\"", "EN", 3.0f},
      {"local=\"ENG\" online=\"TRUE\"", "EN", 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Start(std::string("<Config><Initialisation ") + c.attributes + "/></Config>"));
    EXPECT_STREQ(app->GetLanguage(), c.language);
    EXPECT_FLOAT_EQ(MusicManager::Instance()->GetFadeTime(), c.fade);
  }
  // Reads what the last row left behind, the only one with an online attribute.
  EXPECT_TRUE(app->IsOnline());
}

TEST_F(StartupTest, TwoLogosPlayOnceEachThenTheLoadingPanelLeadsToTheFirstPanel) {
  Write("p.xml", R"(<Panels><Panel name="Load"><PanelControl type="Progress" name="progress_bar"/></Panel>
      <Panel name="MainMenu"/></Panels>)");
  ASSERT_TRUE(Start(R"(<Config>
      <Logo name="one.png" time="1" hold="0.5"/><Logo name="two.png" time="1" hold="0.5"/>
      <Data name="%DIR%/p.xml"/><Panel name="MainMenu"/><Loading name="Load" val="1"/></Config>)"));
  // One entry for two logos: the second waits its turn off the stack.
  EXPECT_EQ(Stack(), (std::vector<std::string>{"logo"}));
  EXPECT_EQ(Panels()->GetDescriptorCount(), 0u);  // the full pass waits for the logos
  int frames = 0;
  // The limit of 100 turns a panel that never opens into a failure instead of a hang.
  while (Panels()->FindPanel("Load") == nullptr && frames < 100) {
    Frame();
    ++frames;
  }
  // 1 s each, 16 steps each, with the frame of each opening.
  EXPECT_GE(frames, 32);
  EXPECT_LE(frames, 36);
  EXPECT_TRUE(app->GetLogos().empty());  // the full pass queued none again
  EXPECT_TRUE(app->GetConfigPath().empty());

  PaneObject* load = Panels()->FindPanel("Load");
  ASSERT_NE(load, nullptr);
  // The control is called "progress_bar"; with false the search accepts a part of the name.
  auto* bar = dynamic_cast<PanelControlProgress*>(load->FindChild("progress", false));
  ASSERT_NE(bar, nullptr);
  gfx->AddTextureName("missing.png", 1);
  // Listening starts before the queue is worked off, because the panel opens during that loop.
  SignalLog signals{SIGNAL_PROGRESS_SET, SIGNAL_PANEL_OPENED};
  while (gfx->IsLoading()) gfx->ProcessLoadQueue();
  // Compared whole, so a second opening or any progress signal would fail here.
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"0 MainMenu"}));
  EXPECT_EQ(app->GetPendingPanel(), nullptr);
  Frames(30);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
}

TEST_F(StartupTest, LogoTimesThatAreNoNumberGiveALogoThatEndsAtOnce) {
  // Frames of 1/16 s until the logo pass's one logo has gone, with the frame
  // in which the manager takes it off the stack.
  struct Case {
    const char* time;
    const char* hold;
    // The accepted rows follow fadeInEnd = (time - hold) / 2, fadeOutStart = fadeInEnd + hold, end
    // = time: 4 and 2 give 1, 3 and 4. As floats, 1e39 becomes infinite; 3e38 and -3e38 are
    // finite, but their difference of 6e38 is not.
    float fadeInEnd, fadeOutStart, end;
    // 4 s is 64 steps, plus one frame for the removal: 65.
    int frames;
    const char* line;  // null: nothing refused
  } cases[] = {
      {"4", "2", 1.0f, 3.0f, 4.0f, 65, nullptr},
      {"1", "1", 0.0f, 1.0f, 1.0f, 17, nullptr},
      {"1e39", "1e39", 0, 0, 0, 2, "Logo times refused:inf inf"},
      {"nan", "nan", 0, 0, 0, 2, "Logo times refused:nan nan"},
      {"1", "nan", 0, 0, 0, 2, "Logo times refused:1 nan"},
      {"nan", "1", 0, 0, 0, 2, "Logo times refused:nan 1"},
      {"1e39", "1", 0, 0, 0, 2, "Logo times refused:inf 1"},
      {"1", "1e39", 0, 0, 0, 2, "Logo times refused:1 inf"},
      {"-1e39", "0", 0, 0, 0, 2, "Logo times refused:-inf 0"},
      {"3e38", "-3e38", 0, 0, 0, 2, "Logo times refused:3e+38 -3e+38"},
      // Finite times stand, however long: still fading in when the count
      // stops, so last, with its logo still queued.
      {"3e9", "-3e9", 3e9f, 0.0f, 3e9f, 100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.hold);
    // Empties the log, so that a refusal from an earlier row cannot be found in this one.
    testenv::WriteFile(logPath, "");
    ASSERT_TRUE(Start(std::string("<Config><Logo name=\"one.png\" time=\"") + c.time +
                      "\" hold=\"" + c.hold + "\"/></Config>"));
    // Must hold before the next line, which takes the last entry and uses the cast without a null
    // check.
    ASSERT_EQ(Stack(), (std::vector<std::string>{"logo"}));
    auto* logo = dynamic_cast<LogoObject*>(Panels()->GetStack().back().pane);
    EXPECT_FLOAT_EQ(logo->GetFadeInEnd(), c.fadeInEnd);
    EXPECT_FLOAT_EQ(logo->GetFadeOutStart(), c.fadeOutStart);
    EXPECT_FLOAT_EQ(logo->GetEnd(), c.end);
    if (c.line)
      EXPECT_TRUE(Logged(c.line));
    else
      EXPECT_EQ(Log().find("Logo times refused"), std::string::npos);
    int frames = 0;
    while (!Panels()->GetStack().empty() && frames < 100) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    // Fewer than 100 frames means the logo ended, and then its queue must be empty too.
    EXPECT_EQ(app->GetLogos().empty(), frames < 100);
  }
}

// The control's name contains "progress" but its type is not Progress, so a search by name finds
// something that is no bar.
TEST_F(StartupTest, ALoadingPanelWithoutABarStillOpensThePendingPanel) {
  Write("p.xml", R"(<Panels><Panel name="Load"><PanelControl name="progress_label"/></Panel>
      <Panel name="MainMenu"/></Panels>)");
  gfx->AddTextureName("a.png", 2);
  ASSERT_TRUE(Start(R"(<Config><Data name="%DIR%/p.xml"/><Panel name="MainMenu"/>
      <Loading name="Load" val="2"/></Config>)"));
  EXPECT_NE(Panels()->FindPanel("Load"), nullptr);
  // Without a queued texture the loop below would not run and the test would show nothing.
  ASSERT_TRUE(gfx->IsLoading());
  while (gfx->IsLoading()) gfx->ProcessLoadQueue();
  EXPECT_NE(Panels()->FindPanel("MainMenu"), nullptr);
}

TEST_F(StartupTest, ALoadingPanelClosedBeforeTheEndLeavesTheLoadingToFinishWithoutItsBar) {
  // A loading panel with a button that leaves it, say: its bar goes with it
  // while textures are still queued.
  Write("p.xml", R"(<Panels><Panel name="Load"><PanelControl type="Progress" name="progress"/></Panel>
      <Panel name="Skip"/><Panel name="MainMenu"/></Panels>)");
  gfx->AddTextureName("a.png", 1);
  gfx->AddTextureName("b.png", 1);
  ASSERT_TRUE(Start(R"(<Config><Data name="%DIR%/p.xml"/><Panel name="MainMenu"/>
      <Loading name="Load" val="1"/></Config>)"));
  ASSERT_TRUE(gfx->IsLoading());
  Panels()->NewPanel("Skip", nullptr);
  Frame();
  // Confirms that the loading panel, and its bar with it, has gone before the queue is worked off.
  ASSERT_EQ(Stack(), (std::vector<std::string>{"Skip"}));
  SignalLog signals{SIGNAL_PROGRESS_SET};
  while (gfx->IsLoading()) gfx->ProcessLoadQueue();
  EXPECT_TRUE(signals.Take().empty());
  EXPECT_NE(Panels()->FindPanel("MainMenu"), nullptr);
}

TEST_F(StartupTest, AFullPassThatFailsAfterTheLogosEndsTheProgram) {
  // Succeeds although the data file is missing, since the logo comes first. Its 0.2 s is 3.2
  // steps, so the 10 frames below reach the full pass and its failure.
  ASSERT_TRUE(Start(R"(<Config><Logo name="one.png" time="0.2" hold="0"/>
      <Data name="%DIR%/missing.xml"/></Config>)"));
  Frames(10);
  EXPECT_EQ(app->GetExitCode(), -1);
  EXPECT_STREQ(app->GetError(), ("can't load data:" + PathOf("missing.xml")).c_str());
  EXPECT_FALSE(IsWindow(window));
  // The handle no longer names a window, so the fixture must not keep it.
  window = nullptr;
}

TEST_F(StartupTest, TwoStylesOfOneNameEndStartUp) {
  Write("s.xml", R"(<Styles><Style name="btn"/><Style name="btn"/></Styles>)");
  EXPECT_FALSE(Start(R"(<Config><Data name="%DIR%/s.xml"/></Config>)"));
  // The error names the repeated style, not the data file that holds it.
  EXPECT_STREQ(app->GetError(), "can't add style:btn");
}
