// The window side of the application: its procedure, activation, closing,
// the cursor over the client area, Alt+Enter and the keyboard routing.
#include <algorithm>

#include "audio/MusicManager.h"
#include "framework/Application.h"
#include "framework/CallTrace.h"
#include "framework/Functors.h"
#include "gui/PaneObject.h"
#include "gui/PanelControl.h"
#include "render/device/Gfx.h"

LRESULT Application::AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CallTrace trace("Application::AppProc");
  Application* app = GetApp();
  if (!app) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    // This message arrives while CreateWindowExA is still running, so window_ is null here. The
    // object is found all the same, because SetDefaults stored it for GetApp() long before.
    case WM_CREATE: app->SetActive(true); return 0;
    case WM_DESTROY: app->OnDestroy(); return 0;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
        app->SetActive(true);
      else if (wParam == SIZE_MINIMIZED)
        app->SetActive(false);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The BeginPaint and EndPaint pair validates the dirty region. Without it Windows would go
      // on sending WM_PAINT. The picture itself comes from the renderer, not from ps.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      app->Redraw();
      return 0;
    }
    case WM_CLOSE:
      // The program closes itself, after saving, through the exit action.
      if (app->CanClose()) ActionExit(nullptr);
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) {
        app->SetActive(true);
        InvalidateRect(window, nullptr, FALSE);
      } else {
        app->SetActive(false);
      }
      return 0;
    case WM_SETCURSOR: {
      POINT topLeft{0, 0};
      POINT bottomRight{app->width_, app->height_};
      ClientToScreen(window, &topLeft);
      ClientToScreen(window, &bottomRight);
      POINT cursor{0, 0};
      GetCursorPos(&cursor);
      // The right and bottom edges are exclusive. With a width of 800 and the client area starting
      // at screen x 100, x 899 is inside and x 900 is not.
      const bool inside = cursor.x >= topLeft.x && cursor.y >= topLeft.y &&
                          cursor.x < bottomRight.x && cursor.y < bottomRight.y;
      const bool system = !Gfx::Exists() || Gfx::Instance()->IsSystemCursor();
      if (inside && !system)
        SetCursor(nullptr);
      else
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW)));
      // TRUE ends the cursor handling, so the class cursor does not replace the choice made above.
      return TRUE;
    }
    case WM_KEYDOWN: app->HandleKeyDown(static_cast<std::uint8_t>(wParam & 0xFF)); return 0;
    case WM_KEYUP: app->HandleKeyUp(static_cast<std::uint8_t>(wParam & 0xFF)); return 0;
    case WM_CHAR: app->HandleChar(static_cast<std::uint8_t>(wParam & 0xFF)); return 0;
    case WM_SYSKEYDOWN:
      if ((lParam & KF_ALTDOWN_BIT) && wParam == static_cast<WPARAM>(VK_RETURN))
        app->ToggleFullscreen();
      return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Besides the music, active_ steers RunStep, which sleeps 1 ms per frame while it is 0, and
// SetGlobalPause, which will not let play resume then.
void Application::SetActive(bool active) {
  active_ = active ? 1 : 0;
  if (active_)
    MusicManager::Instance()->Resume();
  else
    MusicManager::Instance()->Pause();
}

void Application::OnDestroy() {
  // The flag keeps RunStep from rendering once the window has gone during an update. The loop in
  // Run ends only when it takes out the WM_QUIT posted below.
  if (window_) g_bQuit = 1;
  PostQuitMessage(0);
}

void Application::Redraw() { Gfx::Instance()->Render(); }

void Application::ToggleFullscreen() {
  Gfx* gfx = Gfx::Instance();
  gfx->SetFullscreen(gfx->IsWindowed());
  // The renderer stays in its mode when the device refuses the other one.
  SyncWindowedFlag();
}

void Application::SyncWindowedFlag() {
  // While there is no renderer the flag keeps its value, which Initialize uses to choose how the
  // window is made.
  if (Gfx* gfx = Gfx::Current()) windowed_ = gfx->IsWindowed() ? 1 : 0;
}

// The control pushed last receives the keys. Duplicates are kept, so a control pushed twice needs
// two RemoveFocus calls.
void Application::PushFocus(PanelControl* control) { focus_.push_back(control); }

void Application::RemoveFocus(PanelControl* control) {
  auto it = std::find(focus_.begin(), focus_.end(), control);
  if (it != focus_.end()) focus_.erase(it);
}

void Application::AddShortcut(PanelControl* control) {
  if (std::find(shortcuts_.begin(), shortcuts_.end(), control) == shortcuts_.end())
    shortcuts_.push_back(control);
}

void Application::RemoveShortcut(PanelControl* control) {
  auto it = std::find(shortcuts_.begin(), shortcuts_.end(), control);
  if (it != shortcuts_.end()) shortcuts_.erase(it);
}

void Application::DispatchShortcut(std::uint8_t key) {
  // A click may open or close panels and so add or remove buttons: walk a
  // copy, and skip buttons that have left the list meanwhile.
  const std::list<PanelControl*> controls = shortcuts_;
  for (PanelControl* c : controls) {
    // This test must precede any call on c: a button that has left the list may be destroyed, and
    // then its pointer may only be compared.
    if (std::find(shortcuts_.begin(), shortcuts_.end(), c) == shortcuts_.end()) continue;
    if (!c->IsEnabled()) continue;
    PaneObject* pane = c->GetPane();
    if (pane && pane->IsActive(true)) c->OnChar(key);
  }
}

void Application::HandleKeyDown(std::uint8_t key) {
  if (focus_.empty()) {
    DispatchShortcut(key);
    // The cast makes key codes from 0x80 upwards negative: 0xBA arrives in OnKeyDown as -70.
    OnKeyDown(static_cast<signed char>(key));
  } else {
    focus_.back()->OnKeyDown(key);
  }
}

void Application::HandleKeyUp(std::uint8_t key) {
  if (focus_.empty()) OnKeyUp(static_cast<signed char>(key));
}

void Application::HandleChar(std::uint8_t character) {
  // The signed comparison lets 32 to 127 through. Control characters such as backspace (8) are
  // dropped, and so are codes from 128 upwards, which turn negative.
  if (!focus_.empty() && static_cast<signed char>(character) >= 32)
    focus_.back()->OnChar(character);
}
