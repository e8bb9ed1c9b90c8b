// Access to the SDL objects behind a window, for the other parts of the
// platform layer (the device and sound layers). Nothing above platform/
// includes this.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "platform/Win32.h"

SDL_Window* PlatformSdlWindow(HWND window);
SDL_GLContext PlatformGlContext(HWND window);
// The window whose SDL id this is, or null.
HWND PlatformWindowFromSdlId(Uint32 id);
// The GL that windows get (2.1, compatibility profile), asked of SDL for the
// next window made; every other GL attribute is back at SDL's default.
void PlatformRequestGlContext();
// SDL's video subsystem, initialised on first use; false when no video
// driver can be had.
bool PlatformEnsureVideo();
// The user's runtime folder: XDG_RUNTIME_DIR, else TMPDIR, else /tmp.
std::string PlatformRuntimeFolder();
// What the pointer looks like over the program's windows: "hidden", "arrow",
// "hand" or "custom" (a cursor the program made).
const char* PlatformCursorKind();
// Keeps every library loaded so far resident until the process ends.
void PlatformPinLoadedLibraries();
