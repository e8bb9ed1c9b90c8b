// The renderer of the fuzz targets that draw: a Gfx_DX8 on the recording
// device, which keeps no calls, in a small window of its own. One renderer
// serves many inputs (making one is most of an input's time); its tables are
// emptied between inputs.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "platform/D3D8Test.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/ModelDefinition.h"
#include "render/text/gfxFont.h"

namespace fuzzrenderer {

constexpr int kSize = 64;

inline LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

class FuzzGfx : public Gfx_DX8 {
 public:
  int CountModels() const { return static_cast<int>(models_.size()); }
  // What one input filled: fonts (replaced ones too), models, texture names
  // and the load queue. Cached textures stay: the names an input may use
  // stand for the same pictures in every input.
  void ClearTables() {
    for (FontEntry& f : fonts_) delete f.font;
    fonts_.clear();
    for (gfxFont* f : replacedFonts_) delete f;
    replacedFonts_.clear();
    for (ModelDefinition& d : models_) ReleaseModelDefinition(d);
    models_.clear();
    modelNames_.clear();
    pendingReferences_.clear();
    textureNames_.clear();
    loadQueue_.clear();
    loadingState_ = 0;
    FreeDecodedImage();
  }
};

// Puts gfx in place of the renderer and starts it on a new recording device;
// false when it does not start.
inline bool Start(Gfx_DX8* gfx) {
  static HWND window = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KesFuzzRenderer";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "KesFuzzRenderer", "KesFuzzRenderer", WS_POPUP, 0, 0, kSize, kSize,
                           nullptr, nullptr, nullptr, nullptr);
  }();
  static RECT rect{0, 0, kSize, kSize};
  d3dtest::InstallRecorder()->keepCalls = false;
  Singleton<Gfx>::Replace(gfx);
  gfx->SetWindow(window, &rect, &rect, WS_POPUP, WS_POPUP);
  return gfx->Init(kSize, kSize, true, 32, false, false);
}

// The clock the frames read, 960 ticks a second: a frame of 16 is a
// sixtieth of a second.
inline std::int64_t g_ticks = 0;
inline std::int64_t Ticks() { return g_ticks; }

// One frame, a sixtieth of a second after the last.
inline void Frame(Gfx* gfx) {
  g_ticks += 16;
  Timer::Instance()->Update();
  gfx->Render();
}

// More cached textures than this and the renderer is made anew: the cache
// keeps a texture for every spelling of a name (in any letter case) that
// finds a picture, so it would grow for as long as the search runs.
constexpr std::size_t kMaxCachedTextures = 256;

inline FuzzGfx* g_shared = nullptr;

// The renderer the inputs share, made and started on the first call.
inline FuzzGfx* Shared() {
  if (!g_shared) {
    platformtest::SetClock(&Ticks, 960);
    auto* made = new FuzzGfx();
    if (!Start(made)) std::abort();
    g_shared = made;
  }
  return g_shared;
}

// After an input: what it filled is emptied, and a full cache is dropped
// with its renderer.
inline void EndInput() {
  FuzzGfx* gfx = Shared();
  gfx->ClearTables();
  if (gfx->GetCachedTextureCount() <= kMaxCachedTextures) return;
  g_shared = nullptr;
  Shared();
}

}  // namespace fuzzrenderer
