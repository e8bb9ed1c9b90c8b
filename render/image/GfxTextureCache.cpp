// Textures by name: image files made textures, the cache keyed by the name's
// hash, tiles cut from large pictures, the registry of texture names with
// its load blocks and the progressive load queue, and the textures made from
// a colour picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "framework/File.h"
#include "framework/Log.h"
#include "framework/MathFunctions.h"
#include "framework/Rect.h"
#include "framework/StringUtil.h"
#include "gui/PanelControlProgress.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/image/ImageDDS.h"
#include "render/image/ImageLoaders.h"

namespace {

// The identifier under which a texture carries its name hash.
constexpr GUID kHashTag = {0x6B657374u, 0x7478u, 0x6873u, {'n', 'a', 'm', 'e', 'h', 'a', 's', 'h'}};

// Seconds of loading counted in one frame before the queue waits for the next.
constexpr double kLoadBudget = 0.1;

enum class Reader { None, Tga, Dds, Png, Jpg, Psd };

struct Extension {
  const char* text;
  Reader reader;
};
constexpr Extension kTga{".tga", Reader::Tga};
constexpr Extension kDds{".dds", Reader::Dds};
constexpr Extension kPng{".png", Reader::Png};
constexpr Extension kJpg{".jpg", Reader::Jpg};
constexpr Extension kPsd{".psd", Reader::Psd};

// The first extension of the list that occurs anywhere in the name, so a
// name holding two of them is read by the one listed first.
Reader PickReader(const char* name, std::initializer_list<Extension> order) {
  if (!name) return Reader::None;
  for (const Extension& e : order)
    if (std::strstr(name, e.text)) return e.reader;
  return Reader::None;
}

// A JPEG has no alpha of its own: the GIF of the same name (the first ".jpg"
// made ".gif", the rest of the name dropped) gives it, when it opens and
// has the JPEG's size.
void ApplyGifAlpha(const char* jpegName, std::uint8_t* pixels, std::uint32_t width,
                   std::uint32_t height) {
  std::string gif(jpegName);
  const std::size_t at = gif.find(".jpg");
  if (at == std::string::npos) return;
  gif.replace(at, 4, ".gif");
  gif.resize(at + 4);
  FileHandle file = FileOpen(gif.c_str(), "rb");
  if (!file) return;
  std::uint32_t w = width, h = height;
  LoadGIF(file, &w, &h, nullptr, pixels, 0);
  FileClose(file);
}

// Decodes the open file (which may be null) with the reader; null when
// nothing could be decoded.
std::uint8_t* Decode(Reader reader, FileHandle file, const char* name, bool jpegAlpha,
                     std::uint32_t* width, std::uint32_t* height, std::uint32_t* bits) {
  std::uint8_t* pixels = nullptr;
  switch (reader) {
    case Reader::Tga:
      pixels = LoadTGA(file, width, height, bits, nullptr, 3);
      break;
    case Reader::Dds:
      pixels = LoadDDS(file, width, height, bits, nullptr, 0);
      break;
    case Reader::Png:
      pixels = LoadPNG(file, width, height, bits, nullptr, 3);
      break;
    case Reader::Jpg:
      pixels = LoadJPEG(file, width, height, bits, nullptr, 0);
      if (pixels && jpegAlpha) ApplyGifAlpha(name, pixels, *width, *height);
      break;
    case Reader::Psd:
      pixels = LoadPSD(file, width, height, bits, nullptr, 0);
      break;
    case Reader::None:
      break;
  }
  return pixels;
}

// A new texture of the next powers of two that hold width x height pixels.
// While it is locked its rows (pitch bytes apart) are zero-filled and handed
// to fill(bits, pitch); one that cannot be locked, or whose rows are too
// short, stays as it was made. kNoTexture when none can be made.
template <class Fill>
std::uint32_t MakeFilledTexture(Gfx& gfx, int width, int height, Fill fill) {
  const int texWidth = static_cast<int>(NextPowerOfTwo(width));
  const int texHeight = static_cast<int>(NextPowerOfTwo(height));
  const std::uint32_t texture = gfx.CreateTexture(texWidth, texHeight, 0);
  if (texture == kNoTexture) return kNoTexture;
  int pitch = 0;
  auto* bits = reinterpret_cast<std::uint8_t*>(gfx.LockTexture(texture, pitch));
  if (!bits) return texture;
  if (pitch >= texWidth * 4) {
    std::memset(bits, 0, static_cast<std::size_t>(pitch) * texHeight);
    fill(bits, static_cast<std::size_t>(pitch));
  }
  gfx.UnlockTexture(texture);
  return texture;
}

std::uint32_t Red(std::uint32_t c) { return (c >> 16) & 0xFFu; }
std::uint32_t Green(std::uint32_t c) { return (c >> 8) & 0xFFu; }
std::uint32_t Blue(std::uint32_t c) { return c & 0xFFu; }

}  // namespace

// --- the cache (Gfx_DX8) ---------------------------------------------------------

std::uint32_t Gfx_DX8::StoredHash(IDirect3DTexture8* texture) {
  std::uint32_t hash = 0;
  DWORD size = sizeof hash;
  if (!texture || texture->GetPrivateData(kHashTag, &hash, &size) != D3D_OK ||
      size != sizeof hash)
    return 0;
  return hash;
}

void Gfx_DX8::EnterTexture(std::uint32_t texture, std::uint32_t hash, const char* name) {
  IDirect3DTexture8* t = GetTextureObject(texture);
  if (!t) return;
  // A texture is known under one hash only: entered again, it leaves the
  // entry of the old one, which would otherwise outlive it.
  const std::uint32_t old = StoredHash(t);
  if (t->SetPrivateData(kHashTag, &hash, sizeof hash, 0) != D3D_OK) return;
  if (old != hash) textureCache_.Forget(old, texture);
  textureCache_.Enter(hash, texture, name);
}

void Gfx_DX8::RegisterTextureByName(std::uint32_t texture, const char* name) {
  EnterTexture(texture, HashName(name), name ? name : "");
}

void Gfx_DX8::RegisterTexture(std::uint32_t texture, std::uint32_t hash) {
  EnterTexture(texture, hash, nullptr);
}

std::uint32_t Gfx_DX8::FindTexture(const char* name) {
  const std::uint32_t texture = textureCache_.Find(HashName(name), name ? name : "");
  IDirect3DTexture8* t = GetTextureObject(texture);
  if (!t) return kNoTexture;
  t->AddRef();
  return texture;
}

void Gfx_DX8::ReleaseTexture(std::uint32_t texture) {
  IDirect3DTexture8* t = GetTextureObject(texture);
  if (!t) return;
  const std::uint32_t hash = StoredHash(t);
  if (t->Release() > 0) return;
  textures_.Remove(texture);
  // Only the texture's own entry goes: another texture that took the hash
  // over keeps it.
  if (!textureCache_.Forget(hash, texture) && hash != 0)
    OutputDebugStringA(FormatString("No hash:%x\n", hash));
}

// --- tiles ---------------------------------------------------------------------------

std::uint32_t Gfx_DX8::LoadTextureTile(const char* name, int tileX, int tileY,
                                       math::rect& bounds) {
  if (!name) return kNoTexture;
  const std::string tileName =
      std::string(name) + "_" + std::to_string(tileX) + "_" + std::to_string(tileY);
  // A tile cut before is in the cache; one not cut yet is no file, so this
  // logs it as not found.
  std::uint32_t texture = LoadTexture(tileName.c_str());

  const int x0 = math::ClampToInt(static_cast<long long>(kTileStep) * tileX);
  const int y0 = math::ClampToInt(static_cast<long long>(kTileStep) * tileY);
  const int x1 = static_cast<int>(
      std::min<long long>(static_cast<long long>(x0) + kMaxTextureSize, math::TruncToInt(bounds.max.x)));
  const int y1 = static_cast<int>(
      std::min<long long>(static_cast<long long>(y0) + kMaxTextureSize, math::TruncToInt(bounds.max.y)));
  bounds.Set(x0, y0, x1, y1);
  if (texture != kNoTexture) return texture;

  // The picture is decoded once for all its tiles; a tile of another
  // picture decodes that one instead.
  if (!tileImage_.pixels || tileImageName_ != name) {
    FreeDecodedImage();
    FileHandle file = FileOpen(name, "rb");
    if (!file) return kNoTexture;
    std::uint32_t w = 0, h = 0, bits = 0;
    std::uint8_t* pixels = Decode(PickReader(name, {kTga, kJpg, kPng}), file, name, true, &w, &h,
                                  &bits);
    FileClose(file);
    if (!pixels) return kNoTexture;
    tileImage_.pixels.reset(reinterpret_cast<std::uint32_t*>(pixels));
    tileImage_.width = static_cast<int>(w);
    tileImage_.height = static_cast<int>(h);
    tileImage_.bits = static_cast<int>(bits);
    tileImageName_ = name;
  }

  // Only the part of the tile that the picture covers: the bounds come from
  // the caller and may reach past the picture.
  const int fromX = std::max(x0, 0), toX = std::min(x1, tileImage_.width);
  const int fromY = std::max(y0, 0), toY = std::min(y1, tileImage_.height);
  if (fromX >= toX || fromY >= toY) {
    // None of it: every such tile shares one small empty texture, since a
    // sprite far larger than its picture would otherwise make a texture of
    // nothing as large as each of its tiles (thousands of them).
    if (!GetTextureObject(emptyTile_))
      emptyTile_ = MakeFilledTexture(*this, 1, 1, [](std::uint8_t*, std::size_t) {});
    IDirect3DTexture8* empty = GetTextureObject(emptyTile_);
    if (!empty) return kNoTexture;
    empty->AddRef();
    return emptyTile_;
  }
  const long long spanX = static_cast<long long>(x1) - x0, spanY = static_cast<long long>(y1) - y0;
  texture = MakeFilledTexture(
      *this, math::ClampToInt(spanX), math::ClampToInt(spanY),
      [&](std::uint8_t* bits, std::size_t pitch) {
        const std::uint32_t* image = tileImage_.pixels.get();
        for (int y = fromY; y < toY && fromX < toX; ++y) {
          std::memcpy(bits + static_cast<std::size_t>(y - y0) * pitch +
                          static_cast<std::size_t>(fromX - x0) * 4,
                      image + static_cast<std::size_t>(y) * tileImage_.width + fromX,
                      static_cast<std::size_t>(toX - fromX) * 4);
        }
      });
  if (texture == kNoTexture) return kNoTexture;
  RegisterTextureByName(texture, tileName.c_str());
  return texture;
}

// --- loading (Gfx) ---------------------------------------------------------------

void Gfx::PixelsFree::operator()(std::uint32_t* pixels) const { FreeImagePixels(pixels); }

std::uint32_t Gfx::HashName(const char* name) {
  std::uint32_t h = 0;
  if (!name) return h;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h += *p;
    h -= (h << 13) | (h >> 19);
  }
  return h;
}

std::uint32_t Gfx::LoadTexture(const char* name) {
  if (!name || !*name) return kNoTexture;
  std::uint32_t texture = FindTexture(name);
  if (texture != kNoTexture) return texture;

  FileHandle file = FileOpen(name, "rb");
  std::uint32_t w = 0, h = 0, bits = 0;
  std::uint8_t* pixels =
      Decode(PickReader(name, {kTga, kDds, kPng, kJpg, kPsd}), file, name, true, &w, &h, &bits);
  if (pixels) {
    texture = CreateTextureFromPixels(reinterpret_cast<std::uint32_t*>(pixels),
                                      static_cast<int>(w), static_cast<int>(h),
                                      static_cast<int>(bits));
    FreeImagePixels(pixels);
  }
  if (file) FileClose(file);
  if (texture != kNoTexture) RegisterTextureByName(texture, name);
  if (texture == kNoTexture) Out_log("Texture not found:%s\n", name);
  return texture;
}

std::uint32_t Gfx::CreateTextureFromPixels(std::uint32_t* pixels, int width, int height, int) {
  if (!pixels || width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
    return kNoTexture;
  return MakeFilledTexture(*this, width, height, [&](std::uint8_t* bits, std::size_t pitch) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(bits + static_cast<std::size_t>(y) * pitch,
                  pixels + static_cast<std::size_t>(y) * width, row);
  });
}

void Gfx::FreeDecodedImage() {
  tileImage_.pixels.reset();
  tileImage_.width = tileImage_.height = tileImage_.bits = 0;
  tileImageName_.clear();
}

math::vector2 Gfx::GetImageSize(const char* name) {
  const math::vector2 none(-1.0f, -1.0f);
  const Reader reader = PickReader(name, {kTga, kDds, kPng, kJpg, kPsd});
  if (reader == Reader::None) return none;
  FileHandle file = FileOpen(name, "rb");
  if (!file) return none;
  math::vector2 size = none;
  std::uint32_t w = 0, h = 0, bits = 0;
  if (reader == Reader::Dds) {
    // Only the header is read, so any size it gives can be told.
    if (ReadDdsSize(file, &w, &h)) size = math::vector2(static_cast<float>(w), static_cast<float>(h));
  } else if (std::uint8_t* pixels = Decode(reader, file, name, false, &w, &h, &bits)) {
    FreeImagePixels(pixels);
    size = math::vector2(static_cast<float>(w), static_cast<float>(h));
  }
  FileClose(file);
  return size;
}

RECT Gfx::GetOpaqueBounds(const std::uint32_t* pixels, int width, int height) const {
  constexpr std::uint32_t kOpaqueMask = 0xFF000000u;
  RECT r{width + 1, -1, 0, 0};
  if (!pixels || width < 1 || height < 1) return r;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      if (row[x] & kOpaqueMask) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (r.top < 0) r.top = y;
    r.bottom = y + 1;
    r.left = std::min<LONG>(r.left, first);
    r.right = std::max<LONG>(r.right, last + 1);
  }
  return r;
}

// --- load blocks and the queue -----------------------------------------------------

void Gfx::AddTextureName(const char* name, std::uint32_t mask) {
  // A name-less entry would load nothing.
  if (!name) return;
  textureNames_[name] |= mask;
}

void Gfx::QueueTextureBlock(std::uint32_t mask) {
  int total = 0;
  for (const auto& [name, bits] : textureNames_)
    if (bits == 0 || (bits & mask) != 0) ++total;
  loadTotal_ = total;
  if (total > 0) {
    for (const auto& [name, bits] : textureNames_)
      if (bits == 0 || (bits & mask) != 0) loadQueue_.push_back(name);
  }
  loadingState_ = 1;
}

void Gfx::BeginLoading(std::uint32_t mask, PanelControlProgress* progress,
                       LoadingCallback callback, void* argument) {
  loadArgument_ = argument;
  loadCallback_ = callback;
  loadProgress_ = progress;
  QueueTextureBlock(mask);
}

void Gfx::ForgetLoadProgress(const PanelControlProgress* progress) {
  if (progress && loadProgress_ == progress) loadProgress_ = nullptr;
}

void Gfx::ProcessLoadQueue() {
  if (loadingState_ != 1) return;
  loadSeconds_ = 0;
  loadWatch_.Start();
  while (!loadQueue_.empty()) {
    // The texture keeps the reference it was made with for the whole run.
    LoadTexture(loadQueue_.back().c_str());
    loadQueue_.pop_back();
    if (loadProgress_) {
      // A block without names of its own leaves nothing of it to wait for.
      const float left = static_cast<float>(loadQueue_.size());
      loadProgress_->SetValue(loadTotal_ > 0 ? 1.0f - left / static_cast<float>(loadTotal_)
                                             : 1.0f);
    }
    // The readings add up, so a frame ends sooner the more textures it
    // loaded; the next frame goes on.
    loadSeconds_ += loadWatch_.GetElapsed();
    if (loadSeconds_ > kLoadBudget) return;
  }
  // Done before the callback, which may start another load.
  void* argument = loadArgument_;
  const LoadingCallback callback = loadCallback_;
  loadingState_ = 0;
  loadArgument_ = nullptr;
  loadCallback_ = nullptr;
  loadProgress_ = nullptr;
  if (argument && callback) callback(argument, 0);
}

int Gfx::LoadRegisteredTextures() {
  for (const auto& entry : textureNames_) LoadTexture(entry.first.c_str());
  return 0;
}

// --- textures from a colour picture ------------------------------------------------

const Gfx::DecodedImage* Gfx::GetColourImage(const char* file) {
  if (!file) return nullptr;
  const auto it = colourImages_.find(file);
  if (it != colourImages_.end()) return &it->second;
  FileHandle f = FileOpen(file, "rb");
  if (!f) return nullptr;
  std::uint32_t w = 0, h = 0, bits = 0;
  std::uint8_t* pixels = LoadJPEG(f, &w, &h, &bits, nullptr, 0);
  FileClose(f);
  DecodedImage& image = colourImages_[file];
  image.pixels.reset(reinterpret_cast<std::uint32_t*>(pixels));
  image.width = pixels ? static_cast<int>(w) : 0;
  image.height = pixels ? static_cast<int>(h) : 0;
  image.bits = static_cast<int>(bits);
  return &image;
}

const char* Gfx::NextGeneratedName(char* buffer, std::size_t size) {
  std::snprintf(buffer, size, "tmptxt_%i", generatedTextures_++);
  return buffer;
}

const char* Gfx::MakeShadedTexture(const char* colourFile, const char* shadeFile, RECT& out) {
  static char name[32];
  if (!shadeFile) return nullptr;
  FileHandle shadeHandle = FileOpen(shadeFile, "rb");
  if (!shadeHandle) return nullptr;
  const DecodedImage* colour = GetColourImage(colourFile);
  if (!colour) {
    FileClose(shadeHandle);
    return nullptr;
  }
  std::uint32_t w = 0, h = 0, bits = 0;
  DecodedImage shade;
  shade.pixels.reset(
      reinterpret_cast<std::uint32_t*>(LoadPNG(shadeHandle, &w, &h, &bits, nullptr, 3)));
  FileClose(shadeHandle);
  if (!shade.pixels || !colour->pixels || static_cast<int>(w) != colour->width ||
      static_cast<int>(h) != colour->height || bits == 0)
    return nullptr;

  const int width = colour->width;
  out = GetOpaqueBounds(shade.pixels.get(), width, colour->height);
  const int rw = static_cast<int>(out.right - out.left), rh = static_cast<int>(out.bottom - out.top);
  const std::uint32_t texture =
      MakeFilledTexture(*this, rw, rh, [&](std::uint8_t* bitsOut, std::size_t pitch) {
        for (int y = out.top; y < out.bottom; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(
              bitsOut + static_cast<std::size_t>(y - out.top) * pitch);
          for (int x = out.left; x < out.right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            const std::uint32_t s = shade.pixels.get()[at], c = colour->pixels.get()[at];
            const float f = 2.0f * (0.30f * Red(s) + 0.59f * Green(s) + 0.11f * Blue(s)) / 255.0f;
            auto lit = [f](std::uint32_t v) {
              return std::min<std::uint32_t>(255u, static_cast<std::uint32_t>(v * f));
            };
            row[x - out.left] =
                (s & 0xFF000000u) | lit(Red(c)) << 16 | lit(Green(c)) << 8 | lit(Blue(c));
          }
        }
      });
  if (texture == kNoTexture) return nullptr;
  NextGeneratedName(name, sizeof name);
  RegisterTextureByName(texture, name);
  return name;
}

const char* Gfx::MakeGreyTexture(const char* colourFile, float factor) {
  static char name[32];
  if (factor > 1.0f) factor = 1.0f;
  if (factor < 0.0f) factor = 0.0f;
  const DecodedImage* colour = GetColourImage(colourFile);
  if (!colour || !colour->pixels) return nullptr;
  const std::uint32_t texture = MakeFilledTexture(
      *this, colour->width, colour->height, [&](std::uint8_t* bitsOut, std::size_t pitch) {
        for (int y = 0; y < colour->height; ++y) {
          auto* row =
              reinterpret_cast<std::uint32_t*>(bitsOut + static_cast<std::size_t>(y) * pitch);
          const std::uint32_t* in =
              colour->pixels.get() + static_cast<std::size_t>(y) * colour->width;
          for (int x = 0; x < colour->width; ++x) {
            const std::uint32_t c = in[x];
            const float grey = (0.30f * Red(c) / 255.0f + 0.59f * Green(c) / 255.0f +
                                0.11f * Blue(c) / 255.0f) *
                               factor * 255.0f;
            const std::uint32_t g = static_cast<std::uint32_t>(std::min(255.0f, grey));
            row[x] = (c & 0xFF000000u) | g << 16 | g << 8 | g;
          }
        }
      });
  if (texture == kNoTexture) return nullptr;
  NextGeneratedName(name, sizeof name);
  RegisterTextureByName(texture, name);
  return name;
}
