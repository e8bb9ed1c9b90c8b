// DDS files as the renderer writes them (Gfx::SaveTexture): a 4-byte magic,
// the 124-byte header with the height as u32 at its offset 8 and the width at
// its offset 12, then width x height x 4 bytes B, G, R, A, rows from the top.
// The magic and the rest of the header are not looked at. A DDS picture is
// never cut into tiles, so it may be at most kMaxDdsSide pixels a side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/File.h"

constexpr std::uint32_t kMaxDdsSide = 1024;
// Magic and header.
constexpr std::size_t kDdsHeaderBytes = 128;

// Reads the magic and the header from the current position: the size the
// header gives, whatever it is; false when the file is shorter than that.
bool ReadDdsSize(FileHandle file, std::uint32_t* width, std::uint32_t* height);
// The same, for a picture to be read: the size only when it lies within 1 to
// kMaxDdsSide a side and the file still holds all its pixels; false
// otherwise (the position is then undefined).
bool ReadDdsHeader(FileHandle file, std::uint32_t* width, std::uint32_t* height);

// The loaders' calling form (render/image/ImageLoaders.h); bits is 32. Mask mode
// reads the whole picture into the mask, as LoadTGA does; channel is not
// used. A file shorter than its pixels gives null.
std::uint8_t* LoadDDS(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel);
