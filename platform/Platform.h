// Settings of the platform layer that have no Win32 counterpart.
#pragma once

// Whether windows created from now on get a 16-bit depth buffer in their GL
// context. The renderer decides later whether it uses one, but the surface
// must be chosen when the window is made.
void PlatformSetDepthBufferHint(bool depth);
