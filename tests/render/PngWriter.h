// PNG files from libpng's own writer, written to memory, for the tests and the
// benchmark: every colour type and depth, palettes, transparency, gamma and
// interlacing. No test framework needed.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

struct PngPicture {
  int width = 2;
  int height = 2;
  int depth = 8;
  int colourType = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  std::vector<std::uint32_t> palette;          // 0xRRGGBB
  Bytes paletteAlpha;                          // tRNS of a palette picture
  int transparentGrey = -1;                    // tRNS of a grey picture
  std::uint32_t transparentRgb = 0xFFFFFFFFu;  // tRNS of an RGB picture (16 bits a sample)
  double gamma = 0;                            // gAMA when not 0
  Bytes rows;  // packed samples, rows from the top, as PNG stores them
};

inline void PngWriteToBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
inline void PngNoFlush(png_structp) {}

// Empty when libpng could not write the file.
inline Bytes PngFile(const PngPicture& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWriteToBytes, PngNoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
               s.depth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (std::uint32_t c : s.palette)
    palette.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()),
                 nullptr);
  if (s.transparentGrey >= 0) {
    png_color_16 grey{};
    grey.gray = static_cast<png_uint_16>(s.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  if (s.transparentRgb != 0xFFFFFFFFu) {
    png_color_16 rgb{};
    rgb.red = static_cast<png_uint_16>(s.transparentRgb >> 16 & 0xFF);
    rgb.green = static_cast<png_uint_16>(s.transparentRgb >> 8 & 0xFF);
    rgb.blue = static_cast<png_uint_16>(s.transparentRgb & 0xFF);
    png_set_tRNS(png, info, nullptr, 0, &rgb);
  }
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  png_write_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.height; ++y)
    rows.push_back(const_cast<png_bytep>(s.rows.data() + static_cast<std::size_t>(y) * rowBytes));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace imagetest
