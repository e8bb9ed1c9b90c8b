/*
 * Carries the Win32 library calls over to dlopen, dlsym and dlclose, refusing null arguments
 * first; an HMODULE is dlopen's own handle, cast.
 */
#include "platform/Library.h"

#include <dlfcn.h>

HMODULE LoadLibraryA(const char* fileName) {
  if (!fileName) return nullptr;
  return static_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0 ? TRUE : FALSE; }
