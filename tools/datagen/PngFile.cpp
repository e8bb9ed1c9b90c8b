/*
 * Converts a premultiplied float picture to straight 8-bit RGBA rows in memory, then opens the
 * file and passes the rows to libpng. Failures come back as false, whether from opening the file,
 * creating the libpng structures or writing, and a failed write can leave a partial file behind.
 */
#include "tools/datagen/PngFile.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace datagen {

namespace {

// Rounds to the nearest step and clamps: 0.5 becomes 127.5 and then 128.
std::uint8_t Byte(float v) {
  const long b = std::lround(v * 255.0f);
  return static_cast<std::uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
}

// Closes the file however the writer leaves.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~OutFile() {
    if (file_) std::fclose(file_);
  }
  // A copy would close the same file twice.
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  std::FILE* Get() const { return file_; }

 private:
  std::FILE* file_;
};

}  // namespace

bool WritePng(const std::string& path, const Image& image) {
  const int w = image.Width(), h = image.Height();
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Pixel& p = image.At(x, y);
      std::uint8_t* out = &rows[(static_cast<std::size_t>(y) * w + x) * 4];
      const std::uint8_t a = Byte(p.a);
      // A pixel that rounds to transparent keeps no colour, so that the
      // file does not depend on what a blur left below the last bit.
      if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      // PNG stores straight colour, so the alpha is divided out: red 0.25 at alpha 0.5 is stored
      // as 128. The test above rules out a zero divisor.
      out[0] = Byte(p.r / p.a);
      out[1] = Byte(p.g / p.a);
      out[2] = Byte(p.b / p.a);
      out[3] = a;
    }
  }

  OutFile file(path);
  if (!file.Get()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is also null when png is, so one test covers both failures.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by jumping back here, so this must precede the writing calls. rows and
  // file already exist by then, and the return destroys them normally.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.Get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, &rows[static_cast<std::size_t>(y) * w * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::ferror(file.Get()) == 0;
}

}  // namespace datagen
