// Helpers of the Direct3D 8 layer's tests: a window with a device on it, the
// transforms and states the renderer sets after every restore, and quads and
// lines in the renderer's two vertex formats.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "platform/D3DX8.h"
#include "platform/Platform.h"
#include "platform/Win32.h"
#include "tests/platform/D3DQuads.h"
#include "tests/support/TestWindow.h"

namespace d3dfix {

// The transforms and states the renderer applies after a restore: an
// orthographic w x h projection, the view turned half a circle about x and
// moved so that pixel (0, 0) is the top-left corner.
inline void SetPixelTransforms(IDirect3DDevice8* d, float w, float h) {
  D3DXMATRIX ortho, view, world;
  D3DXMatrixOrthoLH(&ortho, w, h, 1.0f, 2500.0f);
  D3DXMatrixRotationX(&view, -D3DX_PI);
  view._41 = -w / 2;
  view._42 = h / 2;
  view._43 = 300.0f / std::tan(D3DX_PI / 8);
  D3DXMatrixIdentity(&world);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &ortho);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (DWORD s = 0; s < 2; ++s) {
    d->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The four corners of a quad, top-left, top-right, bottom-left,
// bottom-right, with texture coordinates 0..1.
inline void Corners(QuadVertex* v, float x0, float y0, float x1, float y1, DWORD colour) {
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 0.5f, colour, us[i], vs[i]};
}

// A device with a quad buffer, an index buffer of the renderer's pattern
// and a line buffer, on a window of its own or on the recorder.
class DeviceFixture {
 public:
  static constexpr UINT kQuads = 64;

  ~DeviceFixture() { Close(); }

  // GL on a new w x h window. False (with a test failure) when it cannot be had.
  bool OpenGl(UINT w, UINT h, bool depth = true) {
    PlatformSetDepthBufferHint(depth);
    window = testenv::OpenWindow("KesD3DTest", static_cast<int>(w), static_cast<int>(h));
    PlatformSetDepthBufferHint(true);
    EXPECT_NE(window, nullptr);
    if (!window) return false;
    return Open(w, h, depth);
  }

  // The recording back end (no window needed; a fake handle stands in).
  bool OpenRecorder(UINT w, UINT h, bool depth = true) {
    recorder = d3dtest::InstallRecorder();
    window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    fakeWindow = true;
    return Open(w, h, depth);
  }

  void Close() {
    if (lines) lines->Release();
    if (quads) quads->Release();
    if (indices) indices->Release();
    lines = quads = nullptr;
    indices = nullptr;
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    device = nullptr;
    d3d = nullptr;
    if (window && !fakeWindow) {
      DestroyWindow(window);
      UnregisterClassA("KesD3DTest", nullptr);
    }
    window = nullptr;
  }

  void SetTransforms() { SetPixelTransforms(device, static_cast<float>(width), static_cast<float>(height)); }

  // Fills quad slots [0, n) and leaves the buffer unlocked.
  void PutQuads(const std::vector<std::array<QuadVertex, 4>>& q) {
    BYTE* p = nullptr;
    ASSERT_EQ(quads->Lock(0, static_cast<UINT>(q.size() * 96), &p, 0), D3D_OK);
    std::memcpy(p, q.data(), q.size() * 96);
    quads->Unlock();
  }
  HRESULT DrawQuads(UINT first, UINT n) {
    device->SetStreamSource(0, quads, 24);
    device->SetVertexShader(kQuadFvf);
    device->SetIndices(indices, 0);
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, n * 4, first * 6, n * 2);
  }
  // One quad, drawn at once inside its own scene.
  HRESULT Quad(float x0, float y0, float x1, float y1, DWORD colour,
               IDirect3DTexture8* texture = nullptr) {
    std::array<QuadVertex, 4> q;
    Corners(q.data(), x0, y0, x1, y1, colour);
    PutQuads({q});
    device->SetTexture(0, texture);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    const HRESULT hr = DrawQuads(0, 1);
    device->EndScene();
    device->SetTexture(0, nullptr);
    return hr;
  }
  HRESULT Lines(const std::vector<LineVertex>& v) {
    BYTE* p = nullptr;
    EXPECT_EQ(lines->Lock(0, 0, &p, 0), D3D_OK);
    if (!v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(LineVertex));
    lines->Unlock();
    device->SetStreamSource(0, lines, 20);
    device->SetVertexShader(kLineFvf);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    const HRESULT hr =
        device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(v.size() / 2));
    device->EndScene();
    return hr;
  }
  // Releases the three buffers (before a Reset) and makes them again.
  void DropBuffers() {
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    quads->Release();
    indices->Release();
    lines->Release();
    quads = nullptr;
    indices = nullptr;
    lines = nullptr;
  }
  bool MakeBuffers() {
    if (device->CreateVertexBuffer(kQuads * 96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP,
                                   kQuadFvf, D3DPOOL_DEFAULT, &quads) != D3D_OK)
      return false;
    if (device->CreateIndexBuffer(kQuads * 12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices) != D3D_OK)
      return false;
    BYTE* p = nullptr;
    if (indices->Lock(0, 0, &p, D3DLOCK_DISCARD) != D3D_OK) return false;
    PutQuadIndices(reinterpret_cast<WORD*>(p), kQuads);
    indices->Unlock();
    if (device->CreateVertexBuffer(256 * 20, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf,
                                   D3DPOOL_DEFAULT, &lines) != D3D_OK)
      return false;
    return true;
  }

  // A w x h texture of these ARGB pixels (row 0 at the top).
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, const std::vector<DWORD>& pixels) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT r{};
    EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(static_cast<BYTE*>(r.pBits) + y * r.Pitch, &pixels[y * w], w * 4);
    t->UnlockRect(0);
    return t;
  }

  HWND window = nullptr;
  bool fakeWindow = false;
  std::shared_ptr<d3dtest::Recorder> recorder;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* quads = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  IDirect3DVertexBuffer8* lines = nullptr;
  UINT width = 0, height = 0;

 private:
  bool Open(UINT w, UINT h, bool depth) {
    width = w;
    height = h;
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    EXPECT_NE(d3d, nullptr);
    if (!d3d) return false;
    D3DPRESENT_PARAMETERS p = WindowedParams(window, w, h, depth);
    const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    EXPECT_EQ(hr, D3D_OK);
    if (hr != D3D_OK) return false;
    EXPECT_TRUE(MakeBuffers());
    SetTransforms();
    return quads && indices && lines;
  }
};

// Channels of an ARGB colour.
inline int Channel(DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Whether two colours differ by at most `slack` in each of red, green and blue.
inline bool Near(DWORD a, DWORD b, int slack = 1) {
  for (int s : {0, 8, 16})
    if (std::abs(Channel(a, s) - Channel(b, s)) > slack) return false;
  return true;
}

}  // namespace d3dfix
