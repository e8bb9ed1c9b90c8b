// Buttons, check boxes and the edit box, driven by a hand-moved mouse (or
// the program's own, by messages through the window) and keys posted
// through the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/WinMouse.h"
#include "gui/Descriptors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControlButton.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelControlEditBox.h"
#include "gui/PanelManager.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/scene/Sprite.h"
#include "render/text/TextEdit.h"
#include "tests/gui/GuiFixture.h"

namespace {

using guitest::GuiTest;
using guitest::SignalLog;

// "one" and "two" overlap at x 150..200; "one" comes first in the file and
// so is created last, as the newest child, which the pane updates first.
const char* kPanels = R"(<Panels>
  <Panel name="Btn">
    <PanelControl type="Button" name="one" mdl_idx="box" x="100" y="100"><Shortcut val="Q"/><Shortcut val="q"/></PanelControl>
    <PanelControl type="Button" name="two" mdl_idx="box" x="150" y="100"/>
    <PanelControl type="Button" name="press" press="true" mdl_idx="box" x="400" y="300"/>
    <PanelControl type="Checkbox" name="box" mdl_idx="box" x="400" y="400"/>
  </Panel>
  <Panel name="Edit">
    <PanelControl type="Editbox" name="edit" maxlen="3" ok_btn="ok" cancel_btn="no"/>
    <PanelControl type="Button" name="ok"><Shortcut val="ENTER"/></PanelControl>
    <PanelControl type="Button" name="no"/>
  </Panel>
  <Panel name="Long"><PanelControl type="Editbox" name="edit" maxlen="100000"/></Panel>
  <Panel name="Plain"/>
  <Panel name="Slow">
    <Transitions><FadeIn duration="500" enable="300"/></Transitions>
    <PanelControl type="Button" name="slow"><Shortcut val="W"/></PanelControl>
  </Panel>
  <Panel name="Going">
    <Transitions><FadeOut duration="500"/></Transitions>
    <PanelControl type="Button" name="going"><Shortcut val="E"/></PanelControl>
  </Panel>
</Panels>)";

// Loads the panels above for each test; a test then opens one by name, moves the mouse or posts
// keys, and reads the control's state and the logged signals.
class ControlTest : public GuiTest {
 protected:
  void SetUp() override {
    // Has to come first: it makes the temporary folder that LoadXml writes to and the renderer
    // that takes the box model.
    GuiTest::SetUp();
    // With this size, button "one" at 100,100 covers x 100 to 200 and y 100 to 140, which is where
    // the tests' pointer positions come from.
    AddBoxModel("box", 100, 40);
    // A fatal failure here keeps the test body from running, so tests can rely on the panels being
    // loaded.
    ASSERT_TRUE(LoadXml("panels.xml", kPanels));
  }
  // Gives null when the name is missing or the control is of another type, so a wrong type in the
  // panel text shows up as a null pointer.
  template <class T>
  T* Control(PaneObject* pane, const char* name) {
    return dynamic_cast<T*>(pane->FindChild(name, true));
  }
  PaneObject* Open(const char* name) {
    PaneObject* pane = Panels()->NewPanel(name, nullptr);
    EXPECT_NE(pane, nullptr);
    Frame();  // the frame of the opening updates no pane
    return pane;
  }
  // The characters go through the application and not straight to the box, so they arrive only
  // while the box is the one receiving keys.
  void Type(PanelControlEditBox* box, const std::string& keys) {
    // The cast keeps a byte such as 0xE9 at 233; where char is signed it would otherwise be
    // negative.
    for (char c : keys) app->HandleChar(static_cast<std::uint8_t>(c));
    (void)box;
  }
};

}  // namespace

TEST_F(ControlTest, ReleaseModeClicksOnceWhenReleasedOverTheButton) {
  PaneObject* pane = Open("Btn");
  auto* one = Control<PanelControlButton>(pane, "one");
  ASSERT_NE(one, nullptr);
  SignalLog signals{SIGNAL_CONTROL_ACTION, SIGNAL_POINTER_ENTERED, SIGNAL_POINTER_LEFT};
  // One row is one frame: where the mouse is, whether it is down, and what the button shows and
  // signals afterwards. Rows build on each other. Leaving and returning while held signal nothing.
  // The click drops the mouse state to 0 although the pointer has not moved, which is why the next
  // row enters again.
  struct Step {
    float x, y;
    bool down;
    int state, mouseState;
    std::vector<std::string> signals;
  } steps[] = {
      {110, 110, false, Sprite::B_ACTIVE, 1, {"3 one"}},   // enters
      {110, 110, true, Sprite::B_PRESSED, 4, {}},          // down
      {10, 10, true, Sprite::B_ACTIVE, 5, {}},             // leaves while down
      {110, 110, true, Sprite::B_PRESSED, 4, {}},          // returns
      {110, 110, false, Sprite::B_ACTIVE, 0, {"2 one"}},   // up: the click
      {110, 110, false, Sprite::B_ACTIVE, 1, {"3 one"}},   // taken again
      {10, 10, false, Sprite::B_NORMAL, 0, {"4 one"}},     // leaves
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + (s.down ? " down" : " up"));
    MoveMouse(s.x, s.y);
    mouse->down = s.down;
    Frame();
    EXPECT_EQ(one->GetState(), s.state);
    EXPECT_EQ(one->GetMouseState(), s.mouseState);
    // Take empties the log, so each row sees just the signals of its own frame.
    EXPECT_EQ(signals.Take(), s.signals);
  }
}

TEST_F(ControlTest, APressFromOutsideReleasedOverTheButtonDoesNotClick) {
  PaneObject* pane = Open("Btn");
  auto* one = Control<PanelControlButton>(pane, "one");
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  MoveMouse(10, 10);
  mouse->down = true;
  // This frame lets the press be seen outside, so that the mouse is already down when it reaches
  // the button.
  Frame();
  MoveMouse(110, 110);
  Frame();
  // State 3, not the 4 of a press begun on the button; releasing from it leads to plain hovering,
  // 1, with no click.
  EXPECT_EQ(one->GetMouseState(), 3);
  mouse->down = false;
  Frame();
  EXPECT_EQ(one->GetMouseState(), 1);
  EXPECT_TRUE(signals.Take().empty());
}

TEST_F(ControlTest, OverlappingButtonsGiveTheMouseToTheOneUpdatedFirst) {
  PaneObject* pane = Open("Btn");
  auto* one = Control<PanelControlButton>(pane, "one");
  auto* two = Control<PanelControlButton>(pane, "two");
  // x 175 lies in both boxes, 100 to 200 and 150 to 250, so only the update order decides.
  MoveMouse(175, 110);
  Frame();
  EXPECT_EQ(GetCapturedControl(), one);
  EXPECT_EQ(two->GetState(), Sprite::B_NORMAL);
}

TEST_F(ControlTest, PressModeClicksWhenTheButtonGoesDownAndNotWhileBusy) {
  PaneObject* pane = Open("Btn");
  auto* press = Control<PanelControlButton>(pane, "press");
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  MoveMouse(410, 310);
  gfx->SetBusy(true);
  Frame();
  EXPECT_EQ(press->GetMouseState(), 0);  // nothing is taken while busy
  gfx->SetBusy(false);
  Frame();
  EXPECT_EQ(press->GetMouseState(), 1);
  mouse->down = true;
  Frame();
  // The click comes in the frame of the press, without waiting for the release as "one" does.
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 press"}));
  EXPECT_EQ(press->GetState(), Sprite::B_PRESSED);
  Frames(3);  // held: no further click
  EXPECT_TRUE(signals.Take().empty());
  mouse->down = false;
  Frame();
  // Back to hovering; the release-mode button goes to 0 here because its click happens on release.
  EXPECT_EQ(press->GetMouseState(), 1);
}

TEST_F(ControlTest, ACheckBoxClickedTwiceEndsUnchecked) {
  PaneObject* pane = Open("Btn");
  auto* box = Control<PanelControlCheckBox>(pane, "box");
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  // The box keeps its state between passes: the first click checks it, the second unchecks it.
  for (bool expected : {true, false}) {
    MoveMouse(410, 410);
    mouse->down = false;
    // Hovering for a frame with the mouse up is needed first, since a press that starts elsewhere
    // does not click.
    Frame();
    mouse->down = true;
    Frame();
    mouse->down = false;
    Frame();
    EXPECT_EQ(box->IsChecked(), expected);
    MoveMouse(0, 0);
    Frame();
  }
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 box", "2 box"}));
}

// The program's own mouse on the window, and a click made with window
// messages whose press and release both come before one frame, as a quick
// click or a touchpad's tap comes: each kind of button takes it, once.
TEST_F(ControlTest, AClickWithinOneFrameClicksEachKindOfButtonOnce) {
  PaneObject* pane = Open("Btn");
  auto* real = new WinMouse();
  Singleton<Mouse>::Replace(real);
  real->Init(window, 800, 600);
  // The program's frame: the window's messages, the mouse, then the GUI.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      real->Update();
      Frame();
    }
  };
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  struct Case {
    const char* name;  // release mode, press mode, a check box
    int x, y;
  } cases[] = {{"one", 110, 110}, {"press", 410, 310}, {"box", 410, 410}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platformtest::MouseMove(window, c.x, c.y);
    frames(2);  // the pointer rests on the button first
    platformtest::MouseButton(window, 0, true);
    platformtest::MouseButton(window, 0, false);
    frames(3);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{std::string("2 ") + c.name}));
  }
  EXPECT_TRUE(Control<PanelControlCheckBox>(pane, "box")->IsChecked());
}

TEST_F(ControlTest, ShortcutsClickOnlyOnAPaneThatTakesInput) {
  PaneObject* pane = Open("Btn");
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  // No frame runs between the key and the check: the click is signalled within the key call.
  app->HandleKeyDown('Q');
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 one"}));
  // Blocked by a panel that has no edit box, so that the key is offered to
  // the shortcuts.
  PaneObject* over = Panels()->AddPanel("Plain", nullptr);
  pane->AddBlocker(over);
  app->HandleKeyDown('Q');
  EXPECT_TRUE(signals.Take().empty());
  // Lifts the block again; the panels opened next are tested on their own keys, W and E.
  pane->RemoveBlocker(over);

  // Fading in: not before its enable time, 0.3 s.
  Panels()->AddPanel("Slow", nullptr);
  Frame();
  app->HandleKeyDown('W');
  EXPECT_TRUE(signals.Take().empty());
  // The single frame above stays short of the 300 ms enable time; these six carry the pane past it
  // while the same key is tried again.
  Frames(6);
  app->HandleKeyDown('W');
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 slow"}));

  // Fading out: never again, also when it opened without a fade-in and so
  // has no enable time left to count.
  PaneObject* going = Panels()->AddPanel("Going", nullptr);
  Frame();
  app->HandleKeyDown('E');
  // Shows that the shortcut works before closing, so the silence afterwards is due to the
  // fade-out.
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 going"}));
  going->Close(nullptr);
  // Tries the key after each frame and not just once, so a click at any of these points would be
  // logged. The pane pointer is not used after Close.
  for (int i = 0; i < 6; ++i) {
    Frame();
    app->HandleKeyDown('E');
  }
  EXPECT_TRUE(signals.Take().empty());
}

TEST_F(ControlTest, AHiddenButtonGivesUpTheMouse) {
  PaneObject* pane = Open("Btn");
  auto* one = Control<PanelControlButton>(pane, "one");
  MoveMouse(110, 110);
  Frame();
  ASSERT_EQ(GetCapturedControl(), one);
  // The mouse stays where it is, so the capture can end only because the button was hidden, not
  // because the pointer left.
  one->SetActive(false);
  Frame();
  EXPECT_EQ(GetCapturedControl(), nullptr);
  EXPECT_EQ(one->GetState(), Sprite::B_NORMAL);
}

TEST_F(ControlTest, TheEditBoxTakesLettersAndDigitsUpToItsLength) {
  PaneObject* pane = Open("Edit");
  auto* edit = Control<PanelControlEditBox>(pane, "edit");
  auto* ok = Control<PanelControlButton>(pane, "ok");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(ok->IsEnabled());  // empty
  SignalLog signals{SIGNAL_CONTROL_ACTION};
  app->HandleKeyDown(13);  // Enter on an empty box does nothing
  EXPECT_TRUE(signals.Take().empty());

  // Only the letter is kept; the space, dash, dot and the byte 0xE9 are dropped.
  Type(edit, "a -.\xE9");
  EXPECT_EQ(edit->GetText(), "a");
  EXPECT_TRUE(ok->IsEnabled());
  // One character is already there, so b and c fit and d is refused.
  Type(edit, "bcd");
  EXPECT_EQ(edit->GetText(), "abc");  // maxlen 3

  // The rows run on one box, each starting from the text and caret the last one left. From "abc",
  // three Backs empty it and "ab" is typed; Left puts the caret at 1, so x gives "axb"; Home and
  // Delete remove the a; End and Back remove the b; Right at the end stays at 1.
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* typed;
    const char* text;
    int caret;
  } cases[] = {
      {"a b Left x", {8, 8, 8}, "ab", "ab", 2},
      {"", {37}, "x", "axb", 2},
      {"Home Delete", {36, 46}, "", "xb", 0},
      {"End Back", {35, 8}, "", "x", 1},
      {"Right at the end", {39}, "", "x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys go before the typed text, so Left has moved the caret by the time x is inserted.
    for (int k : c.keys) app->HandleKeyDown(static_cast<std::uint8_t>(k));
    Type(edit, c.typed);
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(edit->GetCaret()->GetCursor(), c.caret);
  }
  // Keys go to the box: Enter clicks ok (no shortcut sees it), Esc the
  // cancel button.
  app->HandleKeyDown(13);
  app->HandleKeyDown(27);
  // The ok button also has ENTER as its shortcut, so a key passed on after the box had used it
  // would show as a second "2 ok".
  EXPECT_EQ(signals.Take(), (std::vector<std::string>{"2 ok", "2 no"}));
  // Removes the last character, "x", which disables ok again as at the start.
  app->HandleKeyDown(8);
  EXPECT_FALSE(ok->IsEnabled());
}

TEST_F(ControlTest, AnEditBoxLengthIsCappedBelowTheCaptionBuffer) {
  PaneObject* pane = Open("Long");
  auto* edit = Control<PanelControlEditBox>(pane, "edit");
  Type(edit, std::string(600, 'z'));
  // The file asks for 100000, but typing stops at 500.
  EXPECT_EQ(edit->GetText().size(), 500u);
  // Text set from code is held to the same limit as typed text.
  edit->SetText(std::string(700, 'y').c_str());
  EXPECT_EQ(edit->GetText().size(), 500u);
}
