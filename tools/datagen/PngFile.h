// Pictures written as PNG files through libpng: 8-bit RGBA, no time stamp or
// other chunk that changes from run to run, so equal pictures give equal files.
#pragma once

#include <string>

#include "tools/datagen/Image.h"

namespace datagen {

// False when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace datagen
