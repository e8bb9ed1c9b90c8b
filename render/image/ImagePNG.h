// PNG decoding over libpng: the read function behind LoadPNG (declared in
// render/image/ImageLoaders.h).
#pragma once

#include <cstddef>

struct png_struct_def;

// libpng's read function: fills data from the file-layer handle that
// png_get_io_ptr gives. A read that comes short is a libpng error (the
// picture cannot be whole), never silently unfilled bytes.
void PngReadCallback(png_struct_def* png, unsigned char* data, std::size_t length);
