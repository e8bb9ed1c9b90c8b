// GIF decoding: the sub-block reader behind LoadGIF (declared in
// render/image/ImageLoaders.h).
#pragma once

#include <cstdint>

#include "framework/File.h"

// Reads a length byte n (0 when the read fails) and then the n bytes into
// buffer (256 bytes); returns how many of them the file held.
std::int32_t ReadGifSubBlock(FileHandle file, std::uint8_t* buffer);
