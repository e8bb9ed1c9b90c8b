#include "framework/WinMouse.h"

namespace {
WNDPROC g_replaced = nullptr;
// GetPosition returns a reference, so its fallback must outlive the call.
const math::vector2 g_origin(0.0f, 0.0f);
}  // namespace

WinMouse::WinMouse() = default;

WinMouse::~WinMouse() {
  if (window_ && g_replaced)
    SetWindowLongPtrA(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_replaced));
  g_replaced = nullptr;
}

void WinMouse::Init(HWND window, int width, int height) {
  window_ = window;
  width_ = width;
  height_ = height;
  if (!window) return;
  LONG_PTR old = SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc));
  // A second Init on the same window gets WndProc back as the old procedure; storing that would
  // make it forward messages to itself endlessly.
  if (reinterpret_cast<WNDPROC>(old) != &WndProc) g_replaced = reinterpret_cast<WNDPROC>(old);
}

const math::vector2& WinMouse::GetPosition() {
  return InZones(position_) ? position_ : g_origin;
}

void WinMouse::Update() {
  for (int b = 0; b < 4; ++b) {
    released_[b] = 0;
    doubleClicked_[b] = 0;
    // Down at the last update too: this update is the one after the update
    // that saw the press, and a release that waited takes effect in it.
    const bool pressSeen = previous_[b] != 0;
    previous_[b] = down_[b];
    if (releaseWaiting_[b] && pressSeen) {
      releaseWaiting_[b] = 0;
      down_[b] = 0;
      released_[b] = 1;
    }
  }
}

void WinMouse::ButtonDown(int button) {
  if (!Valid(button)) return;
  down_[button] = 1;
  // Down again before the waiting release was seen: the button is held.
  releaseWaiting_[button] = 0;
}

void WinMouse::ButtonUp(int button) {
  if (!Valid(button)) return;
  if (down_[button] == 1 && previous_[button] == 0) {
    // No update has seen this press yet.
    releaseWaiting_[button] = 1;
    return;
  }
  if (down_[button] == 1) released_[button] = 1;
  down_[button] = 0;
}

void WinMouse::ButtonDoubleClick(int button) {
  if (!Valid(button)) return;
  ButtonDown(button);
  doubleClicked_[button] = 1;
}

LRESULT WinMouse::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast requires the Mouse singleton to be a WinMouse.
  auto* mouse = static_cast<WinMouse*>(Mouse::Instance());
  if (!mouse->IsEnabled()) return CallWindowProcA(g_replaced, window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      // Signed: a pointer dragged left of or above the window stays there
      // instead of wrapping to the far edge.
      mouse->SetPosition(math::vector2(static_cast<float>(GET_X_LPARAM(lParam)),
                                       static_cast<float>(GET_Y_LPARAM(lParam))));
      return 0;
    case WM_LBUTTONDOWN: mouse->ButtonDown(0); SetFocus(window); return 0;
    case WM_RBUTTONDOWN: mouse->ButtonDown(1); SetFocus(window); return 0;
    case WM_MBUTTONDOWN: mouse->ButtonDown(2); SetFocus(window); return 0;
    case WM_LBUTTONUP: mouse->ButtonUp(0); return 0;
    case WM_RBUTTONUP: mouse->ButtonUp(1); return 0;
    case WM_MBUTTONUP: mouse->ButtonUp(2); return 0;
    case WM_LBUTTONDBLCLK: mouse->ButtonDoubleClick(0); return 0;
    case WM_RBUTTONDBLCLK: mouse->ButtonDoubleClick(1); return 0;
    case WM_MBUTTONDBLCLK: mouse->ButtonDoubleClick(2); return 0;
    default: return CallWindowProcA(g_replaced, window, message, wParam, lParam);
  }
}
