// Hooks for tests: a clock stepped by hand and user input injected as SDL
// events, so the platform's own event translation is what the program sees.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

namespace platformtest {

// Replace the high-resolution counter (null restores the real one). The
// frequency is what QueryPerformanceFrequency reports while it is set.
void SetClock(std::int64_t (*counter)(), std::int64_t frequency);

// Input as the user would make it. Keys are virtual-key codes; mouse
// positions are client pixels and may be negative.
void Key(HWND window, int vk, bool down, bool alt = false, bool repeat = false);
void Text(HWND window, const char* utf8);
void MouseMove(HWND window, int x, int y);
// button: 0 left, 1 right, 2 middle; clicks as SDL counts them.
void MouseButton(HWND window, int button, bool down, int clicks = 1);
void Focus(HWND window, bool gained);
void Minimize(HWND window);
void Restore(HWND window);
void Expose(HWND window);
void CloseButton(HWND window);
// SDL's quit event, as SIGINT or SIGTERM produce it.
void Quit();

// Whether a window's presents may wait for the display, as the program's
// own do (true from the start). Tests and benchmarks that run frames by the
// hundred turn it off, so that their frames run back to back.
void SetFramePacing(bool on);

// The test channel as before its first Open: its socket, the end signals'
// pipe and their handlers let go, the real clock back. For tests that open
// the channel in a process that runs other tests after them.
void CloseTestControl();

}  // namespace platformtest
