// Settings of the platform layer that have no Win32 counterpart.
#pragma once

#include <cstddef>

#include "platform/Win32.h"

// Whether windows created from now on get a 16-bit depth buffer in their GL
// context. The renderer decides later whether it uses one, but the surface
// must be chosen when the window is made.
void PlatformSetDepthBufferHint(bool depth);

// Where LoadIconA finds the program's icon pictures: by default the folder
// "Resources" beside the executable. Null or empty restores the default.
void PlatformSetResourceFolder(const char* folder);

// A PNG picture of at most kMaxIconSide pixels a side as an icon, which the
// caller frees with DestroyIcon; null when the bytes are not such a picture.
constexpr int kMaxIconSide = 256;
HICON PlatformIconFromPng(const void* bytes, std::size_t size);
