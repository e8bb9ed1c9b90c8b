// The mouse on a real window: clicks made as the user makes them reach the
// mouse before the window procedure, and the state between two updates.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Mouse.h"
#include "framework/Rect.h"
#include "framework/Singleton.h"
#include "framework/WinMouse.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"

namespace {

// Drives the mouse through real window messages and reads back its button state and position. The
// fixture creates a window, attaches the mouse singleton to it and empties this list, in which the
// window procedure notes each message that gets past the mouse. Tests put input in the queue
// through the platform hooks, pump it, and call Update() to mark the step from one frame to the
// next. The list is global because a window procedure is a plain function with no place for a test
// object.
std::vector<UINT> g_procSaw;

LRESULT AppProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  g_procSaw.push_back(m);
  return DefWindowProcA(h, m, w, l);
}

// WM_MOUSEMOVE comes just before the button messages, which run without a gap from the left button
// down to the middle double click. The wheel lies beyond that range and does not count.
bool IsMouseMessage(UINT m) {
  return m == WM_MOUSEMOVE || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK);
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AppProc;
    wc.lpszClassName = "KesMouseTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, "KesMouseTest", "KesMouseTest", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                             150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    mouse = static_cast<WinMouse*>(Mouse::Instance());
    mouse->Init(window, 200, 150);
    Pump();
    g_procSaw.clear();
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    if (IsWindow(window)) DestroyWindow(window);
    UnregisterClassA("KesMouseTest", nullptr);
  }
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      DispatchMessageA(&msg);
    }
  }
  // A button's down, released, just pressed, just released.
  std::vector<bool> Button(int b) {
    return {mouse->IsDown(b), mouse->WasReleased(b), mouse->JustPressed(b), mouse->JustReleased(b)};
  }
  std::vector<bool> Left() { return Button(0); }
  void Click(int button, bool down, int clicks = 1) {
    platformtest::MouseButton(window, button, down, clicks);
    Pump();
  }

  HWND window = nullptr;
  WinMouse* mouse = nullptr;
};

using State = std::vector<bool>;

// A click whose press and release both come before one update (a quick
// click, a touchpad's tap) is a press for one frame and a release for the
// next; the second press of a double click is a press like any other, and
// still tells that it was a double click.
TEST_F(MouseTest, APressAndReleaseBetweenTwoUpdatesAreAPressInOneFrameAndAReleaseInTheNext) {
  struct Case {
    const char* what;
    int button, clicks;
  } cases[] = {{"left", 0, 1}, {"right", 1, 1}, {"middle", 2, 1}, {"left, double click", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(c.button, true, c.clicks);
    EXPECT_EQ(Button(c.button), (State{true, false, true, false}));
    EXPECT_EQ(mouse->WasDoubleClicked(c.button), c.clicks == 2);
    Click(c.button, false, c.clicks);
    // The release waits for an update to have seen the press.
    EXPECT_EQ(Button(c.button), (State{true, false, true, false}));
    EXPECT_FALSE(mouse->IsUp(c.button));
    mouse->Update();
    EXPECT_EQ(Button(c.button), (State{true, false, false, false}));
    EXPECT_FALSE(mouse->WasDoubleClicked(c.button));
    mouse->Update();
    EXPECT_EQ(Button(c.button), (State{false, true, false, true}));
    EXPECT_TRUE(mouse->IsUp(c.button));
    mouse->Update();
    EXPECT_EQ(Button(c.button), (State{false, false, false, false}));
    // The other buttons saw nothing.
    for (int other = 0; other < 3; ++other) {
      if (other == c.button) continue;
      EXPECT_EQ(Button(other), (State{false, false, false, false})) << other;
    }
  }
  // None of it reached the window procedure.
  for (UINT m : g_procSaw) EXPECT_FALSE(IsMouseMessage(m)) << m;
}

TEST_F(MouseTest, PressedAgainBeforeTheUpdateTheButtonIsHeld) {
  Click(0, true);
  Click(0, false);
  Click(0, true, 2);
  mouse->Update();
  mouse->Update();
  EXPECT_EQ(Left(), (State{true, false, false, false}));
  Click(0, false);
  EXPECT_EQ(Left(), (State{false, true, false, true}));
}

TEST_F(MouseTest, APressHeldOverAnUpdateIsNoLongerJustPressed) {
  Click(0, true);
  mouse->Update();
  EXPECT_EQ(Left(), (State{true, false, false, false}));
  Click(0, false);
  EXPECT_EQ(Left(), (State{false, true, false, true}));
  mouse->Update();
  EXPECT_EQ(Left(), (State{false, false, false, false}));
}

// A release counts only if the mouse had the button as down.
TEST_F(MouseTest, AReleaseWithoutAPressIsNoRelease) {
  Click(0, false);
  EXPECT_EQ(Left(), (State{false, false, false, false}));
}

TEST_F(MouseTest, ButtonsAreLeftRightAndMiddle) {
  Click(1, true);
  Click(2, true);
  EXPECT_FALSE(mouse->IsDown(0));
  EXPECT_TRUE(mouse->IsDown(1));
  EXPECT_TRUE(mouse->IsDown(2));
  mouse->Update();
  Click(1, false);
  EXPECT_TRUE(mouse->WasReleased(1));
  EXPECT_FALSE(mouse->WasReleased(2));
  // Out of range asks nothing.
  EXPECT_FALSE(mouse->IsDown(7));
  EXPECT_FALSE(mouse->IsDown(-1));
}

TEST_F(MouseTest, ADoubleClicksSecondPressIsAPressAtOnce) {
  Click(0, true);
  mouse->Update();
  Click(0, false);
  mouse->Update();
  // The second press of a double click comes as a double click.
  Click(0, true, 2);
  EXPECT_TRUE(mouse->WasDoubleClicked(0));
  EXPECT_EQ(Left(), (State{true, false, true, false}));
  mouse->Update();
  EXPECT_FALSE(mouse->WasDoubleClicked(0));
  EXPECT_EQ(Left(), (State{true, false, false, false}));
  Click(0, false, 2);
  EXPECT_EQ(Left(), (State{false, true, false, true}));
  // A third click counts as a press again.
  mouse->Update();
  Click(0, true, 3);
  EXPECT_EQ(Left(), (State{true, false, true, false}));
  EXPECT_FALSE(mouse->WasDoubleClicked(0));
}

TEST_F(MouseTest, PositionsAreSignedClientPixelsAndZonesLimitThem) {
  platformtest::MouseMove(window, 150, 20);
  Pump();
  EXPECT_EQ(mouse->GetPosition(), math::vector2(150.0f, 20.0f));
  EXPECT_EQ(mouse->GetRawPosition(), math::vector2(150.0f, 20.0f));
  mouse->AddZone(math::rect(0.0f, 0.0f, 100.0f, 100.0f));
  // (150, 20) lies outside the zone, so the limited position reads as the origin while the raw one
  // is kept.
  EXPECT_EQ(mouse->GetPosition(), math::vector2(0.0f, 0.0f));
  EXPECT_EQ(mouse->GetRawPosition(), math::vector2(150.0f, 20.0f));
  // Inside a zone (edges included), and in any one of several.
  platformtest::MouseMove(window, 100, 100);
  Pump();
  EXPECT_EQ(mouse->GetPosition(), math::vector2(100.0f, 100.0f));
  mouse->AddZone(math::rect(140.0f, 0.0f, 160.0f, 30.0f));
  platformtest::MouseMove(window, 150, 20);
  Pump();
  EXPECT_EQ(mouse->GetPosition(), math::vector2(150.0f, 20.0f));
  mouse->ClearZones();
  // Left of and above the window the position goes below zero.
  platformtest::MouseMove(window, -5, -12);
  Pump();
  // The message packs each coordinate in 16 bits; read as unsigned, -5 would come out as 65531.
  EXPECT_EQ(mouse->GetRawPosition(), math::vector2(-5.0f, -12.0f));
  // Buttons do not move the position.
  Click(0, true);
  EXPECT_EQ(mouse->GetRawPosition(), math::vector2(-5.0f, -12.0f));
}

TEST_F(MouseTest, APressTakesTheKeyboardFocus) {
  HWND other = CreateWindowExA(0, "KesMouseTest", "other", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetFocus(other);
  Click(2, true);
  // SetFocus returns the window that had the focus before, so this line checks the focus and also
  // moves it back for the next check.
  EXPECT_EQ(SetFocus(other), window);
  // A release leaves the focus where it is.
  Click(2, false);
  EXPECT_EQ(SetFocus(other), other);
  DestroyWindow(other);
}

TEST_F(MouseTest, ADisabledMouseLetsEveryMessageThrough) {
  mouse->SetEnabled(false);
  EXPECT_FALSE(mouse->IsEnabled());
  platformtest::MouseMove(window, 10, 10);
  // The pump inside Click also delivers the move queued on the line before.
  Click(0, true);
  EXPECT_FALSE(mouse->IsDown(0));
  EXPECT_EQ(mouse->GetRawPosition(), math::vector2(0.0f, 0.0f));
  bool sawDown = false;
  for (UINT m : g_procSaw) sawDown = sawDown || m == WM_LBUTTONDOWN;
  EXPECT_TRUE(sawDown);
}

TEST_F(MouseTest, TheWindowGetsItsProcedureBackWhenTheMouseGoes) {
  // The fixture's mouse pointer must not be used from here on.
  Mouse::Destroy();
  g_procSaw.clear();
  platformtest::MouseMove(window, 10, 10);
  Pump();
  bool sawMove = false;
  for (UINT m : g_procSaw) sawMove = sawMove || m == WM_MOUSEMOVE;
  EXPECT_TRUE(sawMove);
}

}  // namespace
