// What one frame of quads costs the Direct3D 8 layer: fill the quad buffer,
// draw it in runs of alternating textures, draw the lines, present. On the
// recording back end this is the layer's own CPU cost; on GL (headless, a
// software rasteriser) it includes the drawing itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "platform/D3DX8.h"
#include "platform/TestHooks.h"
#include "platform/Win32.h"
#include "tests/platform/D3DQuads.h"
#include "tests/support/TestWindow.h"

namespace {

using d3dfix::kQuadFvf;
using d3dfix::QuadVertex;

constexpr UINT kWidth = 800, kHeight = 600, kMaxQuads = 8192;
constexpr const char* kClass = "KesDeviceBench";

// Owns the device and what it draws with. The constructor does the set-up once, so Run can be
// timed alone; Run uses the device and buffers unchecked, so call it only when ok() is true.
class Frame {
 public:
  explicit Frame(bool gl) {
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1));
    if (gl) {
      // The frames timed here run back to back, waiting for no display.
      platformtest::SetFramePacing(false);
      window_ = testenv::OpenWindow(kClass, kWidth, kHeight);
      window = window_;
    } else {
      recorder_ = d3dtest::InstallRecorder();
      recorder_->keepCalls = false;
    }
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d_ || !window) return;
    D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(window, kWidth, kHeight, false);
    if (d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                           &device_) != D3D_OK)
      return;
    // 96 bytes a quad: four vertices of 24 bytes, the stride Run sets.
    device_->CreateVertexBuffer(kMaxQuads * 96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf,
                                D3DPOOL_DEFAULT, &quads_);
    // 12 bytes a quad: six 16-bit indices. 8192 quads have 32768 vertices, so the highest index,
    // 32767, still fits.
    device_->CreateIndexBuffer(kMaxQuads * 12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices_);
    BYTE* b = nullptr;
    indices_->Lock(0, 0, &b, 0);
    d3dfix::PutQuadIndices(reinterpret_cast<WORD*>(b), kMaxQuads);
    indices_->Unlock();
    for (auto& t : textures_) {
      device_->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
      D3DLOCKED_RECT r{};
      t->LockRect(0, &r, nullptr, 0);
      std::memset(r.pBits, 0xC0, 32 * 32 * 4);
      t->UnlockRect(0);
    }
    D3DXMATRIX view, ortho;
    // The half turn about X negates y and z, then the translation applies: pixel (0, 0) lands at
    // (-400, 300), the top left of the projection, and y grows downwards. A quad's z of 0.5
    // becomes 723.764, inside the 1 to 2500 depth range.
    D3DXMatrixRotationX(&view, -D3DX_PI);
    view._41 = -static_cast<float>(kWidth) / 2;
    view._42 = static_cast<float>(kHeight) / 2;
    view._43 = 724.264f;
    D3DXMatrixOrthoLH(&ortho, kWidth, kHeight, 1, 2500);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &ortho);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Texture times vertex colour: texel alpha 0xC0 and vertex alpha 0x80 give about 0.38, so the
    // quads really blend.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ok_ = true;
  }
  // Also runs after a constructor that stopped early, hence the null checks. The stream is unbound
  // before its buffer goes, and the window outlives the device that presents to it.
  ~Frame() {
    for (auto& t : textures_)
      if (t) t->Release();
    if (device_) device_->SetStreamSource(0, nullptr, 0);
    if (quads_) quads_->Release();
    if (indices_) indices_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) testenv::CloseWindow(window_, kClass);
  }
  bool ok() const { return ok_; }

  // One frame of n 16 x 16 quads, in runs of `run` quads of one texture.
  void Run(UINT n, UINT run) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    BYTE* b = nullptr;
    // n must be from 1 to kMaxQuads: a size of 0 would lock the whole buffer.
    quads_->Lock(0, n * 96, &b, 0);
    auto* v = reinterpret_cast<QuadVertex*>(b);
    for (UINT q = 0; q < n; ++q) {
      // The remainder keeps quads on screen: x is at most 783.5, so the right edge stops at 799.5.
      // Quad 22 gives 814 % 784 = 30, so x is 30.5.
      const float x = static_cast<float>((q * 37) % (kWidth - 16)) + 0.5f;
      const float y = static_cast<float>((q * 53) % (kHeight - 16)) + 0.5f;
      v[4 * q + 0] = {x, y, 0.5f, 0x80FFFFFF, 0, 0};
      v[4 * q + 1] = {x + 16, y, 0.5f, 0x80FFFFFF, 1, 0};
      v[4 * q + 2] = {x, y + 16, 0.5f, 0x80FFFFFF, 0, 1};
      v[4 * q + 3] = {x + 16, y + 16, 0.5f, 0x80FFFFFF, 1, 1};
    }
    quads_->Unlock();
    device_->BeginScene();
    device_->SetStreamSource(0, quads_, 24);
    device_->SetVertexShader(kQuadFvf);
    device_->SetIndices(indices_, 0);
    draws_ = 0;
    // run must not be 0, or first would never advance.
    for (UINT first = 0, k = 0; first < n; first += run, ++k) {
      // The last run may be short: n = 1000 and run = 300 end with a count of 100.
      const UINT count = first + run <= n ? run : n - first;
      device_->SetTexture(0, textures_[k & 1]);
      // Indices count from the buffer's start, as the base vertex is 0. For 100 quads from quad
      // 100: vertices from 400, 400 of them, indices from 600, 200 triangles.
      device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, count * 4, first * 6, count * 2);
      ++draws_;
    }
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  int draws() const { return draws_; }

 private:
  HWND window_ = nullptr;
  std::shared_ptr<d3dtest::Recorder> recorder_;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* quads_ = nullptr;
  IDirect3DIndexBuffer8* indices_ = nullptr;
  IDirect3DTexture8* textures_[2] = {nullptr, nullptr};
  bool ok_ = false;
  int draws_ = 0;
};

void Bench(benchmark::State& state, bool gl) {
  Frame frame(gl);
  if (!frame.ok()) {
    state.SkipWithError("no device");
    return;
  }
  const UINT n = static_cast<UINT>(state.range(0)), run = static_cast<UINT>(state.range(1));
  for (auto _ : state) frame.Run(n, run);
  // The last frame's count stands for each, since n and run are fixed: 1000 quads in runs of 100
  // make 10 draws.
  state.counters["draws/frame"] = frame.draws();
  state.counters["quads/s"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RecorderFrame(benchmark::State& state) { Bench(state, false); }
void BM_GlFrame(benchmark::State& state) { Bench(state, true); }

}  // namespace

BENCHMARK(BM_RecorderFrame)->Args({1000, 100})->Args({8000, 100})->Args({8000, 8000});
// Real time also counts drawing done off the calling thread, which its CPU time would miss.
BENCHMARK(BM_GlFrame)->Args({1000, 100})->Args({8000, 100})->Args({8000, 8000})->UseRealTime();

int main(int argc, char** argv) {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
