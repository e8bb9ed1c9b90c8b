// Animation (spline) files: one file is one animation, registered with the
// animation manager under the base name of the file.
#pragma once

#include <cstdint>
#include <string>

// The text after the last '\' or '/', cut at its first '.':
// data/anim/fade.in.xml gives fade. Null gives the empty name.
std::string AnimationBaseName(const char* file);

// Reads the file through the application's data-file loading; the id of the
// animation it registered, or -1 when it registered none. A file that cannot
// be read writes "Animation not found:%s".
std::int32_t LoadAnimationFile(const char* name);
