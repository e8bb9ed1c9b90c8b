// Window icons from pictures. The program's icon resources are PNG files in
// its resource folder ("icon<number>.png"); an icon is an SDL surface, which
// WM_SETICON hands to the window.
#include <SDL2/SDL.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Win32.h"

namespace {

// An icon file larger than this is no icon of ours; it is not read.
constexpr long kMaxIconFileBytes = 1 << 20;

std::string& ResourceFolder() {
  static std::string folder;
  return folder;
}

std::string DefaultResourceFolder() {
  char path[4096];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return "Resources";
  std::string exe(path);
  const std::size_t slash = exe.find_last_of('/');
  return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/Resources";
}

// The icons LoadIconA has made, by number, freed when the program ends.
class IconCache {
 public:
  ~IconCache() {
    for (auto& [id, surface] : icons_)
      if (surface) SDL_FreeSurface(surface);
  }
  std::map<unsigned, SDL_Surface*>& Icons() { return icons_; }

 private:
  std::map<unsigned, SDL_Surface*> icons_;
};

IconCache& Cache() {
  static IconCache cache;
  return cache;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && size <= kMaxIconFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

void PlatformSetResourceFolder(const char* folder) {
  ResourceFolder() = folder ? folder : "";
  // Icons that were not found may be found in the new folder.
  auto& icons = Cache().Icons();
  for (auto it = icons.begin(); it != icons.end();) it = it->second ? std::next(it) : icons.erase(it);
}

HICON PlatformIconFromPng(const void* bytes, std::size_t size) {
  if (!bytes || size == 0) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return nullptr;
  // The header is checked before anything is allocated for it.
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide ||
      image.height > kMaxIconSide) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(image.width), static_cast<int>(image.height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    png_image_free(&image);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return reinterpret_cast<HICON>(surface);
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  for (const auto& [id, surface] : Cache().Icons())
    if (reinterpret_cast<HICON>(surface) == icon) return FALSE;
  SDL_FreeSurface(reinterpret_cast<SDL_Surface*>(icon));
  return TRUE;
}

HICON LoadIconA(HINSTANCE, const char* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // Only numbered resources exist; a real string pointer lies far above.
  if (value == 0 || value > 0xFFFF) return nullptr;
  const unsigned id = static_cast<unsigned>(value);
  auto& icons = Cache().Icons();
  if (auto it = icons.find(id); it != icons.end()) return reinterpret_cast<HICON>(it->second);
  const std::string folder = ResourceFolder().empty() ? DefaultResourceFolder() : ResourceFolder();
  std::vector<std::uint8_t> bytes;
  SDL_Surface* surface = nullptr;
  if (ReadFile(folder + "/icon" + std::to_string(id) + ".png", bytes))
    surface = reinterpret_cast<SDL_Surface*>(PlatformIconFromPng(bytes.data(), bytes.size()));
  // A missing icon is remembered too, so it is not looked for again.
  icons[id] = surface;
  return reinterpret_cast<HICON>(surface);
}
