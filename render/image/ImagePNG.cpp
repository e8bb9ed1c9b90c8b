// PNG loader over libpng 1.6. Every picture is widened by libpng itself to
// eight-bit B, G, R, A rows written straight into the result: 16-bit samples
// stripped, palettes and low-depth grey expanded, tRNS made alpha, grey made
// colour (the texture cache copies four bytes a pixel), an opaque alpha added
// where the file has none. libpng reports errors by long-jumping back to the
// setjmp in DecodePng, whose frame holds nothing but a pointer to heap state.
#include "render/image/ImagePNG.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "render/image/ImageLoaders.h"

void PngReadCallback(png_structp png, png_bytep data, std::size_t length) {
  FileHandle file = static_cast<FileHandle>(png_get_io_ptr(png));
  if (length > static_cast<std::size_t>(INT32_MAX) ||
      FileRead(data, 1, static_cast<std::int32_t>(length), file) !=
          static_cast<std::int32_t>(length))
    png_error(png, "file ended");
}

namespace {

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Everything the decoding touches after its setjmp lives here, on the heap.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FileHandle file = nullptr;
  bool maskMode = false;
  std::uint32_t maskWidth = 0;
  std::uint32_t maskHeight = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bits = 0;
  std::uint8_t* pixels = nullptr;  // B, G, R, A
  png_bytep* rows = nullptr;
};

bool DecodePng(PngJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, job->file, PngReadCallback);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
  if (!image::SizeAllowed(w, h)) return false;
  if (job->maskMode && (w != job->maskWidth || h != job->maskHeight)) return false;

  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  double fileGamma = 0;
  if (png_get_gAMA(png, info, &fileGamma))
    png_set_gamma(png, 2.2, fileGamma);
  else
    png_set_gamma(png, 2.2, 0.45455);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
  const int channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (channels != 4 || depth != 8 || rowBytes != static_cast<std::size_t>(w) * 4) return false;

  job->width = w;
  job->height = h;
  job->bits = static_cast<std::uint32_t>(channels * depth);
  job->pixels = static_cast<std::uint8_t*>(std::malloc(image::DecodedBytes(w, h)));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!job->pixels || !job->rows) return false;
  for (std::size_t y = 0; y < h; ++y) job->rows[y] = job->pixels + y * rowBytes;
  png_read_image(png, job->rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::uint8_t* LoadPNG(FileHandle file, std::uint32_t* width, std::uint32_t* height,
                      std::uint32_t* bits, std::uint8_t* mask, std::int32_t channel) {
  if (!file || !width || !height) return nullptr;
  png_byte signature[8];
  if (FileRead(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return nullptr;
  PngJob* job = new PngJob();
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (job->png) job->info = png_create_info_struct(job->png);
  std::uint8_t* result = nullptr;
  if (job->info) {
    job->file = file;
    job->maskMode = mask != nullptr;
    job->maskWidth = *width;
    job->maskHeight = *height;
    if (DecodePng(job)) {
      if (mask) {
        // Component `channel` of R, G, B, A, stored as B, G, R, A.
        static const int kByteOf[4] = {2, 1, 0, 3};
        const int byte = kByteOf[channel >= 0 && channel <= 3 ? channel : 3];
        const std::size_t count = static_cast<std::size_t>(job->width) * job->height;
        for (std::size_t i = 0; i < count; ++i) mask[4 * i + 3] = job->pixels[4 * i + byte];
        result = mask;
      } else {
        *width = job->width;
        *height = job->height;
        if (bits) *bits = job->bits;
        result = job->pixels;
        job->pixels = nullptr;
      }
    }
  }
  if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
  std::free(job->rows);
  std::free(job->pixels);
  delete job;
  return result;
}
