// Decoding one 1024 x 768 picture in each format through the engine's
// loaders (file layer included), and the same PNG and JPEG through libpng and
// libjpeg-turbo directly, from memory, to their natural output. The last
// lines give each of our PNG and JPEG times over the plain library's. Then
// the texture cache on the recording device: a TGA made a texture (decode,
// zero-fill and copy into a 1024 x 1024 texture) and a name found cached.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/File.h"
#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "render/device/Gfx.h"
#include "render/image/ImageDDS.h"
#include "render/image/ImageLoaders.h"
#include "tests/render/GifWriter.h"
#include "tests/render/PngWriter.h"

// After the platform's headers (see the writer).
#include "tests/render/JpegWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double(kWidth) * kHeight;

// A picture with smooth areas, edges and a little noise, so that no format
// meets a trivially flat or an incompressible picture: R, G, B, A per pixel.
Bytes Picture() {
  Bytes rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 29) - 4;
      const double dx = x - 512, dy = y - 384;
      const bool ring = std::fmod(std::sqrt(dx * dx + dy * dy), 96) < 40;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(x / 4 + n, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp((ring ? 200 : y / 3) + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(((x / 64) ^ (y / 64)) * 16);
      p[3] = static_cast<std::uint8_t>(ring ? 255 : 128 + y / 6);
    }
  }
  return rgba;
}

// The DDS layout the renderer writes: magic, 124-byte header, B, G, R, A.
Bytes EncodeDds(const Bytes& rgba) {
  Bytes b = {'D', 'D', 'S', ' '};
  b.resize(128, 0);
  b[4 + 8] = kHeight & 255;
  b[4 + 9] = kHeight >> 8;
  b[4 + 12] = kWidth & 255;
  b[4 + 13] = kWidth >> 8;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    b.insert(b.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
  return b;
}

Bytes EncodeTga(const Bytes& rgba) {
  Bytes b(18, 0);
  b[2] = 2;
  b[12] = kWidth & 255;
  b[13] = kWidth >> 8;
  b[14] = kHeight & 255;
  b[15] = kHeight >> 8;
  b[16] = 32;
  b[17] = 0x08;  // bottom row first, 8 alpha bits
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      b.insert(b.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  return b;
}

Bytes EncodePng(const Bytes& rgba) {
  imagetest::PngPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.colourType = PNG_COLOR_TYPE_RGBA;
  picture.rows = rgba;
  Bytes out = imagetest::PngFile(picture);
  if (out.empty()) std::abort();
  return out;
}

Bytes EncodeJpeg(const Bytes& rgba) {
  return imagetest::JpegFile(rgba.data(), kWidth, kHeight, 4, JCS_EXT_RGBX, 90);
}

Bytes EncodeGif(const Bytes& rgba) {
  imagetest::Gif g;
  g.screenWidth = kWidth;
  g.screenHeight = kHeight;
  g.minCodeSize = 8;
  // A 3-3-2 palette.
  for (std::uint32_t i = 0; i < 256; ++i)
    g.global.push_back((i >> 5) * 36 << 16 | ((i >> 2) & 7) * 36 << 8 | (i & 3) * 85);
  g.indexes.reserve(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    g.indexes.push_back(static_cast<std::uint8_t>((rgba[i] >> 5) << 5 | (rgba[i + 1] >> 5) << 2 |
                                                  rgba[i + 2] >> 6));
  return g.File();
}

void AppendBE(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// PackBits with runs and literals, one row at a time.
void PackRow(const std::uint8_t* row, std::size_t n, Bytes& out) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    std::size_t lit = 0;
    while (
        i + lit < n && lit < 128 &&
        !(i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]))
      ++lit;
    out.push_back(static_cast<std::uint8_t>(lit - 1));
    out.insert(out.end(), row + i, row + i + lit);
    i += lit;
  }
}

Bytes EncodePsd(const Bytes& rgba) {
  Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  AppendBE(b, 4, 2);
  AppendBE(b, kHeight, 4);
  AppendBE(b, kWidth, 4);
  AppendBE(b, 8, 2);
  AppendBE(b, 3, 2);
  AppendBE(b, 0, 4);
  AppendBE(b, 0, 4);
  AppendBE(b, 0, 4);
  AppendBE(b, 1, 2);
  Bytes counts, packed, row(kWidth);
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x)
        row[x] = rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + c];
      const std::size_t before = packed.size();
      PackRow(row.data(), row.size(), packed);
      AppendBE(counts, static_cast<std::uint32_t>(packed.size() - before), 2);
    }
  }
  b.insert(b.end(), counts.begin(), counts.end());
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

struct Files {
  std::string dir;
  std::map<std::string, Bytes> bytes;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    char tmpl[] = "/tmp/kes-bench-images-XXXXXX";
    f.dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    const Bytes rgba = Picture();
    f.bytes["picture.tga"] = EncodeTga(rgba);
    f.bytes["picture.dds"] = EncodeDds(rgba);
    f.bytes["picture.png"] = EncodePng(rgba);
    f.bytes["picture.jpg"] = EncodeJpeg(rgba);
    f.bytes["picture.gif"] = EncodeGif(rgba);
    f.bytes["picture.psd"] = EncodePsd(rgba);
    for (const auto& [name, data] : f.bytes) {
      std::ofstream out(f.Path(name), std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
    }
    return f;
  }();
  return files;
}

void SetCounters(benchmark::State& state, const std::string& name) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_KiB"] = static_cast<double>(TheFiles().bytes.at(name).size()) / 1024.0;
}

void BM_Loader(benchmark::State& state, ImageLoader loader, const std::string& name,
               std::int32_t channel) {
  const std::string path = TheFiles().Path(name);
  for (auto _ : state) {
    FileHandle file = FileOpen(path.c_str(), "rb");
    std::uint32_t w = 0, h = 0, bits = 0;
    std::uint8_t* pixels = loader(file, &w, &h, &bits, nullptr, channel);
    if (!pixels || w != kWidth || h != kHeight) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels);
    FreeImagePixels(pixels);
    FileClose(file);
  }
  SetCounters(state, name);
}

// The same PNG straight through libpng from memory: RGBA rows, no transforms.
struct MemoryReader {
  const Bytes* data;
  std::size_t at;
};
void PngReadMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (r->at + length > r->data->size()) png_error(png, "short");
  std::memcpy(out, r->data->data() + r->at, length);
  r->at += length;
}

struct PngBuffers {
  std::uint8_t* pixels = nullptr;
  png_bytep* rows = nullptr;
};

// Only pointers that stay unchanged after the setjmp live in this frame.
bool LibpngDecode(png_structp png, png_infop info, MemoryReader* reader, PngBuffers* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, PngReadMemory);
  png_read_info(png, info);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  out->pixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * kHeight));
  out->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * kHeight));
  for (int y = 0; y < kHeight; ++y) out->rows[y] = out->pixels + rowBytes * y;
  png_read_image(png, out->rows);
  png_read_end(png, nullptr);
  return true;
}

void BM_LibpngDirect(benchmark::State& state) {
  const Bytes& file = TheFiles().bytes.at("picture.png");
  for (auto _ : state) {
    MemoryReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngBuffers buffers;
    if (!LibpngDecode(png, info, &reader, &buffers)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(buffers.pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(buffers.rows);
    std::free(buffers.pixels);
  }
  SetCounters(state, "picture.png");
}

// The same JPEG straight through libjpeg-turbo from memory, RGB rows.
void BM_LibjpegDirect(benchmark::State& state) {
  const Bytes& file = TheFiles().bytes.at("picture.jpg");
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t rowBytes =
        static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components;
    auto* pixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
  }
  SetCounters(state, "picture.jpg");
}

// A renderer on the recording device, which keeps textures in memory.
Gfx* Renderer() {
  static Gfx* gfx = [] {
    std::shared_ptr<d3dtest::Recorder> recorder = d3dtest::InstallRecorder();
    recorder->keepCalls = false;
    recorder->captureDraws = false;
    Gfx* g = Gfx::Instance();
    g->SetWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5678)), nullptr, nullptr, 0,
                 0);
    return g->Init(1024, 768, true, 32, false, false) ? g : nullptr;
  }();
  return gfx;
}

void BM_LoadTexture(benchmark::State& state) {
  Gfx* gfx = Renderer();
  const std::string path = TheFiles().Path("picture.tga");
  for (auto _ : state) {
    const std::uint32_t t = gfx ? gfx->LoadTexture(path.c_str()) : 0xFFFFFFFFu;
    if (t == 0xFFFFFFFFu) state.SkipWithError("no texture");
    gfx->ReleaseTexture(t);
  }
  SetCounters(state, "picture.tga");
}

void BM_CachedLoadTexture(benchmark::State& state) {
  Gfx* gfx = Renderer();
  const std::string path = TheFiles().Path("picture.tga");
  const std::uint32_t kept = gfx ? gfx->LoadTexture(path.c_str()) : 0xFFFFFFFFu;
  if (kept == 0xFFFFFFFFu) state.SkipWithError("no texture");
  for (auto _ : state) {
    const std::uint32_t t = gfx->LoadTexture(path.c_str());
    benchmark::DoNotOptimize(t);
    gfx->ReleaseTexture(t);
  }
  if (gfx) gfx->ReleaseTexture(kept);
}

// Console output as usual, plus the times kept for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One repetition's time, or the mean of several.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.run_type == Run::RT_Iteration || mean)
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Ratios() const {
    Ratio("LoadPNG", "LibpngDirect");
    Ratio("LoadJPEG", "LibjpegDirect");
  }

 private:
  void Ratio(const std::string& ours, const std::string& library) const {
    const auto a = seconds_.find(ours), b = seconds_.find(library);
    if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) return;
    std::printf("%s / %s time: %.3f\n", ours.c_str(), library.c_str(), a->second / b->second);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheFiles();
  benchmark::RegisterBenchmark("LoadTGA", BM_Loader, LoadTGA, std::string("picture.tga"), 3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadDDS", BM_Loader, LoadDDS, std::string("picture.dds"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadGIF", BM_Loader, LoadGIF, std::string("picture.gif"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadPSD", BM_Loader, LoadPSD, std::string("picture.psd"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadPNG", BM_Loader, LoadPNG, std::string("picture.png"), 3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LibpngDirect", BM_LibpngDirect)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadJPEG", BM_Loader, LoadJPEG, std::string("picture.jpg"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LibjpegDirect", BM_LibjpegDirect)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadTextureTGA", BM_LoadTexture)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CachedLoadTexture", BM_CachedLoadTexture);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Ratios();
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  std::filesystem::remove_all(TheFiles().dir);
  benchmark::Shutdown();
  return 0;
}
