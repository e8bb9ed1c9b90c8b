// Panes on a stepped clock: which fade-in plays, when a pane takes input,
// the exposure countdown, closing twice, and dragging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelManager.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/SplineFile.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// Steps of 1/16 s: 0.3 s is 4.8 steps, 0.5 s 8.
const char* kPanels = R"(<Panels>
  <Panel name="MainMenu"/>
  <Panel name="Other"/>
  <Panel name="Fading">
    <Transitions>
      <FadeIn panel="MainMenu" duration="500" enable="300"/>
      <FadeIn duration="500" enable="800"/>
      <FadeOut duration="250"/>
    </Transitions>
  </Panel>
  <Panel name="Late"><Transitions><FadeIn duration="1000" delay="-200"/></Transitions></Panel>
  <Panel name="Shown" exposure="3">
    <PanelControl type="Button" name="exposure_btn" mdl_idx="box" x="100" y="100"><Action name="pause"/></PanelControl>
    <PanelControl type="Button" name="other" mdl_idx="box" x="300" y="100"/>
  </Panel>
  <Panel name="Drag" moveable="true" x="0" y="0">
    <PanelControl name="face" mdl_idx="box" x="100" y="100"/>
  </Panel>
</Panels>)";

class PaneTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    AddBoxModel("box", 100, 40);
    ASSERT_TRUE(LoadXml("panels.xml", kPanels));
  }
  // Frames until the pane takes input, counted.
  int FramesUntilReady(PaneObject* pane, int limit = 40) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (pane->IsActive(true)) return i;
    }
    return -1;
  }
};

}  // namespace

TEST_F(PaneTest, TheFadeInIsChosenByThePanelBefore) {
  struct Case {
    const char* before;
    float enable;  // the record chosen, told by its enable time
  } cases[] = {{"MainMenu", 0.3f}, {"Other", 0.8f}, {nullptr, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(none)");
    if (c.before) Panels()->NewPanel(c.before, nullptr);
    Frames(2);
    PaneObject* pane = Panels()->NewPanel("Fading", nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_FLOAT_EQ(pane->GetLifetime(), c.enable);
    pane->Close(nullptr);
    Frames(10);
  }
}

TEST_F(PaneTest, APaneTakesInputOnceItsEnableTimeHasPassed) {
  Panels()->NewPanel("MainMenu", nullptr);
  Frames(2);
  // Enable 300 of a 500 ms fade: ready after 0.3 s while the fade runs.
  // The frame of the opening updates no pane (the stack has changed), so
  // 5 steps of the pane's count take 6 frames.
  PaneObject* early = Panels()->NewPanel("Fading", nullptr);
  EXPECT_FALSE(early->IsActive(true));
  EXPECT_EQ(FramesUntilReady(early), 6);
  EXPECT_EQ(AnimationManager::Instance()->CountPlaying(early), 1u);

  // Enable 800: after 0.8 s, well after the fade has ended.
  Panels()->NewPanel("Other", nullptr);
  Frames(6);
  PaneObject* late = Panels()->NewPanel("Fading", nullptr);
  EXPECT_EQ(FramesUntilReady(late), 14);
  EXPECT_EQ(AnimationManager::Instance()->CountPlaying(late), 0u);

  // Without a fade-in the pane is ready at once.
  PaneObject* plain = Panels()->NewPanel("Other", nullptr);
  EXPECT_TRUE(plain->IsActive(true));
}

TEST_F(PaneTest, ANegativeDelayStartsTheFadeThatFarIn) {
  PaneObject* pane = Panels()->NewPanel("Late", nullptr);
  ASSERT_NE(pane, nullptr);
  float* left = nullptr;
  EXPECT_FLOAT_EQ(pane->GetClock(left), 1.0f);
  EXPECT_FLOAT_EQ(*left, 0.8f);
}

TEST_F(PaneTest, AFadeOfItsAnimationsLengthHoldsWhatAnIntOfMillisecondsHolds) {
  // The fade's length is the spline's "time" in whole milliseconds: past
  // 2147483.647 s it is the longest an int holds, and a time that is no
  // number, or below the range, gives no fade.
  struct Case {
    const char* time;
    float clock;  // the pane's clock: the fade's length in seconds
    std::uint32_t playing;
  } cases[] = {
      {"2.5", 2.5f, 1},         {"2147483.647", 2147483.647f, 1}, {"3e6", 2147483.647f, 1},
      {"1e39", 2147483.647f, 1}, {"nan", 0.0f, 0},               {"-3e9", 0.0f, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::string fade = "fade" + std::to_string(n), panel = "Long" + std::to_string(n++);
    ASSERT_TRUE(testenv::WriteFile(PathOf(fade + ".xml"),
                                   std::string("<Splines><Spline type=\"alpha\" time=\"") + c.time +
                                       "\"><Point t=\"0\" x=\"0\"/><Point t=\"1\" x=\"FF000000\"/>"
                                       "</Spline></Splines>"));
    ASSERT_GE(LoadAnimationFile(PathOf(fade + ".xml").c_str()), 0);
    ASSERT_TRUE(LoadXml(panel + ".xml", "<Panels><Panel name=\"" + panel +
                                            "\"><Transitions><FadeIn name=\"" + fade +
                                            "\"/></Transitions></Panel></Panels>"));
    PaneObject* pane = Panels()->NewPanel(panel.c_str(), nullptr);
    ASSERT_NE(pane, nullptr);
    float* left = nullptr;
    EXPECT_FLOAT_EQ(pane->GetClock(left), c.clock);
    EXPECT_EQ(AnimationManager::Instance()->CountPlaying(pane), c.playing);
    // Still fading a few frames on.
    Frames(3);
    EXPECT_EQ(AnimationManager::Instance()->CountPlaying(pane), c.playing);
  }
}

TEST_F(PaneTest, TheLowestNegativeDelayStartsTheFadeThatFarIn) {
  struct Case {
    const char* delay;
    float left;
  } cases[] = {{"-200", 0.8f},
               {"-2147483647", 1.0f - 2147483.647f},
               {"-2147483648", 1.0f - 2147483.648f}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    const std::string panel = "Delayed" + std::to_string(n++);
    ASSERT_TRUE(LoadXml(panel + ".xml", "<Panels><Panel name=\"" + panel +
                                            "\"><Transitions><FadeIn duration=\"1000\" delay=\"" +
                                            c.delay + "\"/></Transitions></Panel></Panels>"));
    PaneObject* pane = Panels()->NewPanel(panel.c_str(), nullptr);
    ASSERT_NE(pane, nullptr);
    float* left = nullptr;
    EXPECT_FLOAT_EQ(pane->GetClock(left), 1.0f);
    EXPECT_FLOAT_EQ(*left, c.left);
  }
}

TEST_F(PaneTest, ClosingTwicePlaysOneFadeOut) {
  SignalLog signals{SIGNAL_PANEL_DESTROYED};
  PaneObject* pane = Panels()->NewPanel("Fading", nullptr);
  Frames(12);
  pane->Close(nullptr);
  EXPECT_EQ(AnimationManager::Instance()->CountPlaying(pane), 1u);
  Frames(2);
  float* left = nullptr;
  pane->GetClock(left);
  const float leftAfterTwo = *left;
  pane->Close(nullptr);  // ignored: the fade goes on where it was
  pane->GetClock(left);
  EXPECT_FLOAT_EQ(*left, leftAfterTwo);
  Frames(5);
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"1 Fading"}));
  EXPECT_TRUE(Panels()->GetStack().empty());
}

TEST_F(PaneTest, ExposureClicksItsButtonOnceUnlessAClickCameFirst) {
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  PaneObject* pane = Panels()->NewPanel("Shown", nullptr);
  ASSERT_NE(pane, nullptr);
  EXPECT_FLOAT_EQ(pane->GetExposure(), 3.0f);
  Frames(48);  // 2.9375 s counted: the frame of the opening counts nothing
  EXPECT_TRUE(signals.Take().empty());
  Frame();     // 3 s: not below 0 yet
  Frame();
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 exposure_btn"}));
  Frames(60);
  EXPECT_TRUE(signals.Take().empty());

  // A click on any button of the pane cancels the countdown.
  pane->Close(nullptr);
  Frame();
  PaneObject* again = Panels()->NewPanel("Shown", nullptr);
  Frame();
  dynamic_cast<PanelControlButton*>(again->FindChild("other", true))->Click();
  signals.Take();
  Frames(60);
  EXPECT_TRUE(signals.Take().empty());
  EXPECT_LT(again->GetExposure(), 0.0f);
}

TEST_F(PaneTest, AMoveablePaneIsDraggedAndItsBoundsFollow) {
  PaneObject* pane = Panels()->NewPanel("Drag", nullptr);
  ASSERT_NE(pane, nullptr);
  Frame();
  EXPECT_FLOAT_EQ(pane->GetBounds().min.x, 100.0f);
  EXPECT_FLOAT_EQ(pane->GetBounds().max.y, 140.0f);

  // Outside the bounds nothing moves.
  MoveMouse(50, 50);
  mouse->down = true;
  Frame();
  EXPECT_FALSE(pane->IsDragging());
  mouse->down = false;
  Frame();

  MoveMouse(110, 110);
  mouse->down = true;
  Frame();
  EXPECT_TRUE(pane->IsDragging());
  MoveMouse(160, 130);
  Frame();
  EXPECT_FLOAT_EQ(pane->GetPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(pane->GetPosition().y, 20.0f);
  mouse->down = false;
  Frame();
  EXPECT_FALSE(pane->IsDragging());
  EXPECT_FLOAT_EQ(pane->GetBounds().min.x, 150.0f);
  EXPECT_FLOAT_EQ(pane->GetBounds().min.y, 120.0f);

  // The next drag starts inside the moved area, not the old one.
  MoveMouse(105, 105);
  mouse->down = true;
  Frame();
  EXPECT_FALSE(pane->IsDragging());
  mouse->down = false;
  Frame();
  MoveMouse(240, 150);
  mouse->down = true;
  Frame();
  EXPECT_TRUE(pane->IsDragging());
}

TEST_F(PaneTest, ABlockedPaneStillCountsDownButRunsNoControls) {
  PaneObject* pane = Panels()->NewPanel("Shown", nullptr);
  PaneObject* other = Panels()->AddPanel("Other", nullptr);
  pane->AddBlocker(other);
  SignalLog signals{SIGNAL_POINTER_ENTERED};
  MoveMouse(120, 110);
  Frames(3);
  EXPECT_TRUE(signals.Take().empty());
  EXPECT_LT(pane->GetExposure(), 3.0f);
  pane->RemoveBlocker(other);
  Frame();
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"3 exposure_btn"}));
}
