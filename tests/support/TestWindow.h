// A plain window for tests that need one (a renderer's device, the mouse):
// a popup of the given client size at the screen's origin, with a window
// procedure that does only the default.
#pragma once

#include "platform/Win32.h"

namespace testenv {

inline LRESULT PlainWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}

// Registers the class (once) and makes the window; null when it cannot.
inline HWND OpenWindow(const char* className, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainWindowProc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, className, WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                         nullptr, nullptr, nullptr, nullptr);
}

inline void CloseWindow(HWND& window, const char* className) {
  if (window) DestroyWindow(window);
  window = nullptr;
  UnregisterClassA(className, nullptr);
}

}  // namespace testenv
