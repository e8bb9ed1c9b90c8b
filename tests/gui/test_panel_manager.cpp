// The panel stack: opening over and in place of what is open, modality and
// the "Exit" rule, music per panel, removal, and the lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "gui/CustomData.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelManager.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// Checks the rules for stacking panels, using this one set for every test; the second Menu is
// there to show which of two equal names wins. SetUp loads the set and defines the music its
// panels name. AddPanel and NewPanel change the stack at once, but Close only marks a pane and a
// later Frame removes it, so the tests step a frame between closing and looking at the result.
// Pointers to a closed pane must not be used after that frame.
const char* kPanels = R"(<Panels>
  <Panel name="Menu"><PanelControl type="Button" name="play"/></Panel>
  <Panel name="Opt" music="calm"/>
  <Panel name="Ask" modal="true" music="tense"/>
  <Panel name="ExitAsk" modal="true"/>
  <Panel name="Menu"><PanelControl type="Button" name="second"/></Panel>
</Panels>)";

class PanelManagerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_TRUE(LoadXml("panels.xml", kPanels));
    // Music files need only open for the definitions to stand.
    for (const char* m : {"base", "calm", "tense"}) {
      ASSERT_TRUE(testenv::WriteFile(PathOf(m), "not music"));
      ASSERT_TRUE(MusicManager::Instance()->AddMusic(m, PathOf(m).c_str(), 1.0f));
    }
  }
  // A star marks an entry that is closing and a dash one without a pane, so a bare name in the
  // expected lists also proves that the entry is not closing.
  std::vector<std::string> Stack() {
    std::vector<std::string> out;
    for (const PanelManager::Entry& e : Panels()->GetStack())
      out.push_back(std::string(e.pane ? e.pane->GetName() : "-") + (e.closing ? "*" : ""));
    return out;
  }
  std::string Music() { return MusicManager::Instance()->GetCurrentName(); }
};

struct Counted : CustomData {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  // The counter has to outlive the object, as the destructor writes through the pointer.
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

}  // namespace

TEST_F(PanelManagerTest, AnOpenPanelIsNeverStackedTwice) {
  SignalLog signals{SIGNAL_PANEL_OPENED};
  PaneObject* first = Panels()->AddPanel("Menu", nullptr);
  ASSERT_NE(first, nullptr);
  int deaths = 0;
  auto* data = new Counted(&deaths);
  // The open pane is returned and the data is not taken over, so the caller still owns it and
  // deletes it below.
  EXPECT_EQ(Panels()->AddPanel("Menu", data), first);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"Menu"}));
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"0 Menu"}));
  EXPECT_EQ(first->GetCustomData(), nullptr);  // not attached to the open pane
  delete data;
  // The first descriptor of a name wins.
  EXPECT_NE(first->FindChild("play", true), nullptr);
  EXPECT_EQ(first->FindChild("second", true), nullptr);
}

TEST_F(PanelManagerTest, UnknownNamesChangeNothing) {
  SignalLog signals{SIGNAL_PANEL_OPENED};
  Panels()->AddPanel("Menu", nullptr);
  signals.Take();
  EXPECT_EQ(Panels()->AddPanel("Nope", nullptr), nullptr);
  EXPECT_EQ(Panels()->NewPanel("Nope", nullptr), nullptr);
  EXPECT_EQ(Panels()->AddPanel(nullptr, nullptr), nullptr);
  EXPECT_EQ(Panels()->FindPanelDescriptor(nullptr), nullptr);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"Menu"}));
  EXPECT_TRUE(signals.Take().empty());
  // NewPanel would normally close the panes that are open, so an unknown name has to be rejected
  // before any closing starts.
  EXPECT_TRUE(Panels()->GetPanels(nullptr).front()->IsOpen());
}

TEST_F(PanelManagerTest, AModalPanelWithMusicBlocksAndTheMusicComesBack) {
  PlayMusic("base");
  PaneObject* menu = Panels()->AddPanel("Menu", nullptr);
  PaneObject* ask = Panels()->AddPanel("Ask", nullptr);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(Music(), "tense");
  // The interrupted track waits here and is taken off again when the modal panel goes.
  EXPECT_EQ(GetMusicStack(), (std::deque<std::string>{"base"}));
  EXPECT_FALSE(menu->IsActive(false));
  EXPECT_TRUE(ask->IsActive(false));
  // After a creation nobody holds the mouse.
  EXPECT_EQ(GetCapturedControl(), nullptr);

  ask->Close(nullptr);
  Frame();
  EXPECT_EQ(Stack(), (std::vector<std::string>{"Menu"}));
  EXPECT_EQ(Music(), "base");
  EXPECT_TRUE(GetMusicStack().empty());
  EXPECT_TRUE(menu->IsActive(false));

  // A plain panel with music pushes too, and pops nothing when it goes.
  PaneObject* opt = Panels()->AddPanel("Opt", nullptr);
  EXPECT_EQ(Music(), "calm");
  opt->Close(nullptr);
  Frame();
  EXPECT_EQ(Music(), "calm");
  EXPECT_EQ(GetMusicStack(), (std::deque<std::string>{"base"}));
}

TEST_F(PanelManagerTest, WhileAnExitPanelIsOpenANewModalPanelOpensBehindIt) {
  PaneObject* menu = Panels()->AddPanel("Menu", nullptr);
  PaneObject* exitAsk = Panels()->AddPanel("ExitAsk", nullptr);
  PaneObject* ask = Panels()->AddPanel("Ask", nullptr);
  ASSERT_NE(ask, nullptr);
  // Ask adds no block of its own to Menu while ExitAsk is open, and is itself blocked by it.
  // Closing ExitAsk then frees both at once.
  EXPECT_EQ(menu->GetBlockers(), (std::vector<PaneObject*>{exitAsk}));
  EXPECT_EQ(ask->GetBlockers(), (std::vector<PaneObject*>{exitAsk}));
  EXPECT_TRUE(exitAsk->GetBlockers().empty());

  exitAsk->Close(nullptr);
  Frame();
  EXPECT_TRUE(ask->IsActive(false));
  EXPECT_TRUE(menu->IsActive(false));  // the modal's own block went with Exit's
}

TEST_F(PanelManagerTest, NewPanelClosesEveryPaneTowardsTheNewOne) {
  PaneObject* menu = Panels()->NewPanel("Menu", nullptr);
  ASSERT_NE(menu, nullptr);
  PaneObject* again = Panels()->NewPanel("Menu", nullptr);
  ASSERT_NE(again, nullptr);
  // Unlike AddPanel, NewPanel makes a second pane even for the same name. Until the next frame the
  // closing one still exists, yet FindPanel passes over it.
  EXPECT_NE(again, menu);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(Panels()->FindPanel("Menu"), again);
  Frame();
  EXPECT_EQ(Stack(), (std::vector<std::string>{"Menu"}));
  EXPECT_EQ(Panels()->GetPanels(nullptr).front(), again);
}

TEST_F(PanelManagerTest, APaneThatChangesTheStackEndsTheWalk) {
  // The exposure of 0.01 s is shorter than one 1/16 s step, so the first counted frame takes it to
  // about -0.05 and clicks the button called exposure.
  ASSERT_TRUE(LoadXml("more.xml", R"(<Panels>
    <Panel name="Opener" exposure="0.01"><PanelControl type="Button" name="exposure">
      <Action name="addpanel" param="Late"/></PanelControl></Panel>
    <Panel name="Late"/></Panels>)"));
  PaneObject* opener = Panels()->AddPanel("Opener", nullptr);
  PaneObject* menu = Panels()->AddPanel("Menu", nullptr);
  ASSERT_NE(menu, nullptr);
  Frame();  // the flag from the openings: no pane runs in this frame
  EXPECT_GT(opener->GetExposure(), 0.0f);
  const float menuExposure = menu->GetExposure();
  Frame();  // the opener clicks, opens "Late", and the menu above waits
  EXPECT_LT(opener->GetExposure(), 0.0f);
  EXPECT_NE(Panels()->FindPanel("Late"), nullptr);
  EXPECT_EQ(menu->GetExposure(), menuExposure);
}

TEST_F(PanelManagerTest, CustomDataGoesWithItsPaneAndASecondReplacesTheFirst) {
  int deaths = 0;
  PaneObject* menu = Panels()->AddPanel("Menu", new Counted(&deaths));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetCustomData()->GetOwner(), menu);
  menu->SetCustomData(new Counted(&deaths));
  EXPECT_EQ(deaths, 1);
  // Deleting the old object here as well would leave the pane holding freed memory.
  menu->SetCustomData(menu->GetCustomData());  // the same object stays
  EXPECT_EQ(deaths, 1);
  menu->Close(nullptr);
  Frame();
  EXPECT_EQ(deaths, 2);
}

TEST_F(PanelManagerTest, APaneDestroyedOutsideTheStackLeavesNoDanglingEntry) {
  PaneObject* menu = Panels()->AddPanel("Menu", nullptr);
  PaneObject* ask = Panels()->AddPanel("Ask", nullptr);
  // Released directly, without Close. Menu's list of blockers has to drop the pointer at once,
  // before any frame, while the stack entry is checked only after the frame.
  ask->Release();
  EXPECT_TRUE(menu->GetBlockers().empty());
  Frame();
  EXPECT_EQ(Stack(), (std::vector<std::string>{"Menu"}));
}
