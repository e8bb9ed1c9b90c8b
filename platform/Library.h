// Run-time binding of a shared library: load it, look its functions up by
// name, let it go.
#pragma once

#include "platform/Win32.h"

struct HMODULE__;
using HMODULE = HMODULE__*;
using FARPROC = void (*)();

// Null when the library cannot be loaded. Its symbols stay private to it.
HMODULE LoadLibraryA(const char* fileName);
// Null when the library has no function of that name.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
