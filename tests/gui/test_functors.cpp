// The named callbacks: ids by registration order, the log lines of the
// registries, the signal handlers and the built-in actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Functors.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// Checks that callbacks can be registered under names, looked up as ids and run by the events that
// use them. The tests register the plain functions below or use the built-in actions, load panel
// XML, then open panels, click controls or step a frame, and compare what happened. The pane
// callbacks append to this shared list, while log lines, recorded signals and the renderer's mode
// show the rest. Names are registered before the XML that uses them is loaded.
std::vector<std::string> g_ran;
void GameAction(PanelControl*) { g_ran.push_back("game"); }
void OtherClose(PanelControl*) { g_ran.push_back("other close"); }
void OnOpen(PaneObject* pane) { g_ran.push_back(std::string("open ") + pane->GetName()); }
void OnGone(PaneObject* pane) { g_ran.push_back(std::string("gone ") + pane->GetName()); }
void OnAnim(PaneObject* pane) { g_ran.push_back(std::string("anim ") + pane->GetName()); }

class FunctorsTest : public GuiTest {
 protected:
  // The list is global, so without the clear a test would also see entries of tests run earlier in
  // the same process.
  void SetUp() override {
    GuiTest::SetUp();
    g_ran.clear();
  }
  // The first button of the panel, once it is open.
  PanelControlButton* OpenButton(const char* panel) {
    PaneObject* pane = Panels()->AddPanel(panel, nullptr);
    // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that returns a
    // value. Callers therefore check for null, which also covers a child that is missing or not a
    // button.
    EXPECT_NE(pane, nullptr);
    return pane ? dynamic_cast<PanelControlButton*>(pane->FindChild("btn", false)) : nullptr;
  }
};

}  // namespace

TEST_F(FunctorsTest, BuiltInsTakeTheFirstIdsAndTheGameFollows) {
  Functors* f = Functors::Instance();
  const char* names[] = {"close", "addpanel", "newpanel", "pause", "resume", "exit", "fullscreen"};
  // The position in the array is the expected id, so inserting or reordering a built-in shifts the
  // ids checked here.
  for (int id = 0; id < 7; ++id) {
    SCOPED_TRACE(names[id]);
    EXPECT_EQ(f->GetActionFuncID(names[id]), id);
    EXPECT_STREQ(f->GetActionFuncName(id), names[id]);
  }
  f->AddActionFunc("startlevel", &GameAction);
  EXPECT_EQ(f->GetActionFuncID("startlevel"), 7);

  // A second "close" keeps the engine's function under id 0.
  f->AddActionFunc("close", &OtherClose);
  EXPECT_TRUE(Logged("Functor action exist:close"));
  EXPECT_EQ(f->GetActionFuncID("close"), 0);
  // Seven built-ins plus startlevel make 8; the refused second close adds no entry.
  EXPECT_EQ(f->GetActionCount(), 8u);

  // Taken after the duplicate has been logged, so the comparison below sees only what the null
  // lookups write.
  const std::string before = Log();
  EXPECT_EQ(f->GetActionFuncID(nullptr), -1);
  EXPECT_EQ(f->GetPanelCreateFuncID(nullptr), -1);
  EXPECT_EQ(Log(), before);  // a null name logs nothing
  EXPECT_EQ(f->GetActionFuncName(-1), nullptr);
  EXPECT_EQ(f->GetActionFuncName(8), nullptr);

  // The lookups run while the array is being filled, before anything is registered under mk, rm or
  // an. Close with a capital fails although close exists, so names match by case.
  struct {
    int id;
    const char* line;
  } lookups[] = {
      {f->GetActionFuncID("Close"), "Functor action:Close not found"},
      {f->GetPanelCreateFuncID("mk"), "Functor panel_create:mk not found"},
      {f->GetPanelDestroyFuncID("rm"), "Functor panel_destroy:rm not found"},
      {f->GetPanelAnimCompleteFuncID("an"), "Functor panel_animcomplete:an not found"},
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.line);
    EXPECT_EQ(l.id, -1);
    EXPECT_TRUE(Logged(l.line));
  }
  // The clash is decided by name alone: mk comes back with a different function and is still
  // reported as existing.
  f->AddPanelCreateFunc("mk", &OnOpen);
  f->AddPanelCreateFunc("mk", &OnGone);
  EXPECT_TRUE(Logged("Functor panel_create exist:mk"));
  f->AddPanelDestroyFunc("rm", &OnGone);
  f->AddPanelDestroyFunc("rm", &OnGone);
  EXPECT_TRUE(Logged("Functor panel_destroy exist:rm"));
  f->AddPanelAnimCompleteFunc("an", &OnAnim);
  f->AddPanelAnimCompleteFunc("an", &OnAnim);
  EXPECT_TRUE(Logged("Functor panel_animcomplete exist:an"));
}

TEST_F(FunctorsTest, UnknownMorphClassesAreLoggedAndGiveNull) {
  Functors* f = Functors::Instance();
  EXPECT_EQ(f->CreateMorph("wobble", "anything"), nullptr);
  EXPECT_TRUE(Logged("Can't create morph_class:wobble"));
  EXPECT_EQ(f->CreateMorph(nullptr, nullptr), nullptr);
  EXPECT_TRUE(Logged("Can't create morph_class:(null)"));

  // Static so that the lambda can write it without a capture. It starts as its own address, which
  // is neither null nor the payload's.
  static void* seen = &seen;
  f->AddMorphClass("probe", [](void* data) -> MorphControl* {
    seen = data;
    return nullptr;
  });
  // The null function must not replace the first one, because both CreateMorph calls below still
  // rely on the lambda.
  f->AddMorphClass("probe", nullptr);
  EXPECT_TRUE(Logged("Morph class exist:probe"));
  int payload = 0;
  f->AddMorphData("grid", &payload);
  f->AddMorphData("grid", nullptr);
  EXPECT_TRUE(Logged("Morph data exist:grid"));
  f->CreateMorph("probe", "grid");
  EXPECT_EQ(seen, &payload);
  // Unknown data does not stop the creation: the factory still runs and gets null, which changes
  // seen from the payload's address.
  f->CreateMorph("probe", "missing");
  EXPECT_EQ(seen, nullptr);
}

TEST_F(FunctorsTest, PanelCallbacksRunOnTheirSignals) {
  Functors* f = Functors::Instance();
  f->AddPanelCreateFunc("mk", &OnOpen);
  f->AddPanelDestroyFunc("rm", &OnGone);
  f->AddPanelAnimCompleteFunc("an", &OnAnim);
  ASSERT_TRUE(LoadXml("p.xml",
                      "<Panels><Panel name=\"P\" createFunc=\"mk\" destroyFunc=\"rm\" animFunc=\"an\"/>"
                      "<Panel name=\"Q\"/></Panels>"));
  PaneObject* p = Panels()->AddPanel("P", nullptr);
  ASSERT_NE(p, nullptr);
  Panels()->AddPanel("Q", nullptr);  // no callbacks of its own
  EXPECT_EQ(g_ran, (std::vector<std::string>{"open P"}));

  // Signal 7 runs the pane's callback; any other node runs nothing.
  AnimationManager::Instance()->EmitComplete(p);
  TransformNode plain("plain");
  AnimationManager::Instance()->EmitComplete(&plain);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"open P", "anim P"}));

  p->Close(nullptr);  // no transitions: removed by the next update
  Frame();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"open P", "anim P", "gone P"}));
}

TEST_F(FunctorsTest, ButtonActionsRunInOrderWithTheirParameters) {
  ASSERT_TRUE(LoadXml("p.xml", R"(<Panels>
    <Panel name="Menu">
      <PanelControl type="Button" name="btn"><Action name="pause"/><Action name="addpanel" param="Opt"/></PanelControl>
    </Panel>
    <Panel name="Twice">
      <PanelControl type="Button" name="btn"><Action name="newpanel" param="A"/><Action name="newpanel" param="B"/></PanelControl>
    </Panel>
    <Panel name="Bare"><PanelControl type="Button" name="btn"><Action name="addpanel"/></PanelControl></Panel>
    <Panel name="Opt"/><Panel name="A"/><Panel name="B"/>
  </Panels>)"));
  SignalLog signals{SIGNAL_PANEL_OPENED, SIGNAL_PAUSE_REQUEST, SIGNAL_GLOBAL_PAUSE_CHANGED};
  SetGlobalPause(false);  // play runs: counter 0
  signals.Take();

  // "pause" then "addpanel": the pause comes first, then the panel.
  PanelControlButton* menu = OpenButton("Menu");
  ASSERT_NE(menu, nullptr);
  // Take also empties the record, so the signals of opening Menu do not mix with those of the
  // click.
  signals.Take();
  menu->Click();
  // The single pause action sends both pause signals before addpanel opens Opt; each entry is the
  // signal's number and its text.
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"13 on", "12 on", "0 Opt"}));
  EXPECT_TRUE(menu->IsTriggered());
  SetGlobalPause(false);

  // Each "newpanel" finds the first entry of its own kind: 'A' twice.
  PanelControlButton* twice = OpenButton("Twice");
  ASSERT_NE(twice, nullptr);
  signals.Take();
  twice->Click();
  // newpanel does not reuse a pane that is already open, so the repeated name gives a second
  // opening signal.
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"0 A", "0 A"}));

  // An action without a parameter opens nothing.
  PanelControlButton* bare = OpenButton("Bare");
  ASSERT_NE(bare, nullptr);
  signals.Take();
  bare->Click();
  EXPECT_TRUE(signals.Take().empty());
  // The flag tells that the button was clicked, not that its action achieved anything.
  EXPECT_TRUE(bare->IsTriggered());
}

TEST_F(FunctorsTest, FullscreenSwitchesOnlyFromACheckBoxAndKeepsTheApplicationInStep) {
  ASSERT_TRUE(LoadXml("p.xml", R"(<Panels><Panel name="Opt">
      <PanelControl type="Checkbox" name="fullscreen"><Action name="fullscreen"/></PanelControl>
      <PanelControl type="Button" name="btn"><Action name="fullscreen"/></PanelControl>
    </Panel></Panels>)"));
  PaneObject* pane = Panels()->AddPanel("Opt", nullptr);
  ASSERT_NE(pane, nullptr);
  auto* plain = dynamic_cast<PanelControlButton*>(pane->FindChild("btn", true));
  auto* box = dynamic_cast<PanelControlCheckBox*>(pane->FindChild("fullscreen", true));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(box, nullptr);
  plain->Click();
  EXPECT_TRUE(gfx->IsWindowed());

  box->Click();
  EXPECT_FALSE(gfx->IsWindowed());
  EXPECT_TRUE(box->IsChecked());  // set again by the renderer from its mode
  EXPECT_FALSE(app->IsWindowed());
  // Alt+Enter then goes back to a window rather than asking for the mode
  // that is already there.
  app->ToggleFullscreen();
  EXPECT_TRUE(gfx->IsWindowed());
  EXPECT_TRUE(app->IsWindowed());
  // The box was not clicked this time; the mode change alone unchecked it.
  EXPECT_FALSE(box->IsChecked());
}

// A box made while the screen is full shows it: otherwise its first click
// would ask for the mode that is already there, and nothing would change.
TEST_F(FunctorsTest, AFullscreenBoxOpenedInFullScreenShowsItAndItsClickGoesBackToAWindow) {
  ASSERT_TRUE(LoadXml("p.xml", R"(<Panels><Panel name="Opt">
      <PanelControl type="Checkbox" name="fullscreen"><Action name="fullscreen"/></PanelControl>
      <PanelControl type="Checkbox" name="other"/>
    </Panel></Panels>)"));
  // The mode changes before the pane exists, so the box cannot have learned it from the switch and
  // must take it on when it is made.
  gfx->SetFullscreen(true);
  ASSERT_FALSE(gfx->IsWindowed());
  PaneObject* pane = Panels()->AddPanel("Opt", nullptr);
  ASSERT_NE(pane, nullptr);
  auto* box = dynamic_cast<PanelControlCheckBox*>(pane->FindChild("fullscreen", true));
  auto* other = dynamic_cast<PanelControlCheckBox*>(pane->FindChild("other", true));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_FALSE(other->IsChecked());
  box->Click();
  EXPECT_TRUE(gfx->IsWindowed());
  EXPECT_FALSE(box->IsChecked());
}

TEST_F(FunctorsTest, ExitSavesAndDestroysTheWindow) {
  // Called directly with no control, so the handler has to work without reading its argument.
  ActionExit(nullptr);
  EXPECT_EQ(app->saves, 1);
  EXPECT_FALSE(IsWindow(window));
  // The handle no longer names a window, so the fixture's member must not keep it.
  window = nullptr;
}
