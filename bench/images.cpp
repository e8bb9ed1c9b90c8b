// Decoding one 1024 x 768 picture in each format through the engine's
// loaders, the file layer included (loose files, so a stdio stream below).
// Four are paired with a peer in each iteration, from the same file through
// the same kind of read (a stdio stream), taking turns which goes first:
// - PNG: libpng itself over the stream, to the same B, G, R, A rows;
// - JPEG: libjpeg-turbo itself over the stream, to the same B, G, R, A rows;
// - TGA and DDS: a plain fread of the whole file into a block of its size,
//   the least that reading the picture can cost. Ours also turns the rows
//   of a TGA stored from the bottom, which the read leaves as they are; one
//   stored from the top is paired as well. The picture is large enough (3
//   MB) to be decoded from its bytes seen in place.
// The peers' pixels are compared with ours once before timing. Then the
// texture cache on the recording device: a TGA made a texture (decode,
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

#include "bench/Summary.h"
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

// Rows stored from the bottom, as TGA files mostly are, or from the top.
Bytes EncodeTga(const Bytes& rgba, bool topFirst) {
  Bytes b(18, 0);
  b[2] = 2;
  b[12] = kWidth & 255;
  b[13] = kWidth >> 8;
  b[14] = kHeight & 255;
  b[15] = kHeight >> 8;
  b[16] = 32;
  b[17] = topFirst ? 0x28 : 0x08;  // 8 alpha bits
  for (int row = 0; row < kHeight; ++row) {
    const int y = topFirst ? row : kHeight - 1 - row;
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
  Bytes bgra;  // the picture as a loader gives it
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    char tmpl[] = "/tmp/kes-bench-images-XXXXXX";
    f.dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    const Bytes rgba = Picture();
    for (std::size_t i = 0; i < rgba.size(); i += 4)
      f.bgra.insert(f.bgra.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    f.bytes["picture.tga"] = EncodeTga(rgba, false);
    f.bytes["picture_top.tga"] = EncodeTga(rgba, true);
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

// Our loader's picture from the file, or null; the block is the caller's.
std::uint8_t* Ours(ImageLoader loader, const std::string& path, std::int32_t channel) {
  FileHandle file = FileOpen(path.c_str(), "rb");
  std::uint32_t w = 0, h = 0, bits = 0;
  std::uint8_t* pixels = loader(file, &w, &h, &bits, nullptr, channel);
  if (file) FileClose(file);
  if (pixels && (w != kWidth || h != kHeight)) {
    FreeImagePixels(pixels);
    return nullptr;
  }
  return pixels;
}

// The whole file in a block of its size, or null.
std::uint8_t* PlainRead(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  const std::size_t size = TheFiles().bytes.at(std::filesystem::path(path).filename()).size();
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
  if (bytes && std::fread(bytes, 1, size, f) != size) {
    std::free(bytes);
    bytes = nullptr;
  }
  std::fclose(f);
  return bytes;
}

struct PngBuffers {
  std::uint8_t* pixels = nullptr;
  png_bytep* rows = nullptr;
};

void PngStop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Only pointers that stay unchanged after the setjmp live in this frame.
bool LibpngDecode(png_structp png, png_infop info, std::FILE* file, PngBuffers* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != kWidth * 4u || png_get_image_height(png, info) != kHeight) return false;
  out->pixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * kHeight));
  out->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * kHeight));
  if (!out->pixels || !out->rows) return false;
  for (int y = 0; y < kHeight; ++y) out->rows[y] = out->pixels + rowBytes * y;
  png_read_image(png, out->rows);
  png_read_end(png, nullptr);
  return true;
}

// The PNG through libpng over a stdio stream: B, G, R, A rows, or null.
std::uint8_t* Libpng(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngStop, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  PngBuffers buffers;
  const bool ok = info && LibpngDecode(png, info, f, &buffers);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  std::free(buffers.rows);
  if (!ok) {
    std::free(buffers.pixels);
    return nullptr;
  }
  return buffers.pixels;
}

// The JPEG through libjpeg-turbo over a stdio stream: B, G, R, A rows.
std::uint8_t* Libjpeg(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const std::size_t rowBytes = static_cast<std::size_t>(cinfo.output_width) * 4;
  auto* pixels = static_cast<std::uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
  while (pixels && cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return pixels;
}

using Peer = std::uint8_t* (*)(const std::string& path);

// Ours and the peer on the same file, in turns which goes first. The peer's
// pixels must be ours; where the peer is a plain read, which gives the file,
// ours must be the picture itself (the other formats lose some of it).
void BM_Pair(benchmark::State& state, ImageLoader loader, std::int32_t channel,
             const std::string& name, Peer peer, bool samePixels) {
  const std::string path = TheFiles().Path(name);
  std::uint8_t* a = Ours(loader, path, channel);
  std::uint8_t* b = peer(path);
  if (!a || !b) state.SkipWithError("decode failed");
  if (a && b && samePixels && std::memcmp(a, b, static_cast<std::size_t>(kPixels) * 4) != 0)
    state.SkipWithError("the peer's pixels differ from ours");
  if (a && !samePixels && std::memcmp(a, TheFiles().bgra.data(), TheFiles().bgra.size()) != 0)
    state.SkipWithError("our pixels are not the picture");
  FreeImagePixels(a);
  std::free(b);
  benchsummary::Pairs pairs;
  bool oursFirst = true;
  for (auto _ : state) {
    double oursTime = 0, peerTime = 0;
    for (int side = 0; side < 2; ++side) {
      const bool isOurs = (side == 0) == oursFirst;
      const double t0 = benchsummary::ThreadSeconds();
      std::uint8_t* p = isOurs ? Ours(loader, path, channel) : peer(path);
      (isOurs ? oursTime : peerTime) = benchsummary::ThreadSeconds() - t0;
      if (!p) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(p);
      std::free(p);
    }
    oursFirst = !oursFirst;
    pairs.Add(oursTime, peerTime);
  }
  pairs.Report(state, "pair");
  SetCounters(state, name);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheFiles();
  struct Paired {
    const char* name;
    ImageLoader loader;
    std::int32_t channel;
    const char* file;
    Peer peer;
    bool samePixels;
    const char* measure;
    double goal;
  } const paired[] = {
      {"PairTGA", LoadTGA, 3, "picture.tga", PlainRead, false, "TGA decode / fread", 1.2},
      {"PairTGATopFirst", LoadTGA, 3, "picture_top.tga", PlainRead, false,
       "TGA (rows from the top) decode / fread", 1.2},
      {"PairDDS", LoadDDS, 0, "picture.dds", PlainRead, false, "DDS decode / fread", 1.2},
      {"PairPNG", LoadPNG, 3, "picture.png", Libpng, true, "PNG decode / libpng", 1.05},
      {"PairJPEG", LoadJPEG, 0, "picture.jpg", Libjpeg, true, "JPEG decode / libjpeg-turbo", 1.05},
  };
  for (const Paired& p : paired)
    benchmark::RegisterBenchmark(p.name, BM_Pair, p.loader, p.channel, std::string(p.file), p.peer,
                                 p.samePixels)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("LoadGIF", BM_Loader, LoadGIF, std::string("picture.gif"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadPSD", BM_Loader, LoadPSD, std::string("picture.psd"), 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadTextureTGA", BM_LoadTexture)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CachedLoadTexture", BM_CachedLoadTexture);
  benchsummary::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Paired& p : paired) benchsummary::PairRow(reporter, p.measure, p.name, "pair", p.goal);
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  std::filesystem::remove_all(TheFiles().dir);
  benchmark::Shutdown();
  return 0;
}
