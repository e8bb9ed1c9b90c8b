/*
 * Draws a 2D scene of textured quads, custom 3D objects and lines through one Direct3D 8 device,
 * and owns that device with its buffers, textures and meshes. Render drives a frame: it restores
 * the device if a reset is pending, traverses the scene, and Flush then turns what was queued into
 * draw calls before the frame is presented. The Add methods write vertices straight into locked
 * buffers, so their pointers and counts are shared state that Flush and a device restore both
 * clear. Init must succeed before anything is drawn. Textures and meshes live in the managed pool
 * and survive a reset, while the buffers and surfaces are released before it and made again after
 * it.
 */
#include "render/device/Gfx_DX8.h"

#include <cmath>
#include <cstring>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/Timer.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelManager.h"
#include "render/scene/Sprite.h"
#include "render/scene/TransformNode.h"

namespace {

// Four corners a quad; the index buffer below takes six 16-bit indexes a quad for its two
// triangles.
constexpr UINT kQuadBufferBytes = Gfx_DX8::kQuadBufferQuads * 4 * sizeof(QuadVertex);
constexpr UINT kIndexBufferBytes = Gfx_DX8::kQuadBufferQuads * 6 * sizeof(WORD);
constexpr UINT kLineBufferBytes = Gfx_DX8::kLineBufferVertices * sizeof(LineVertex);
// The part of the quad buffer that one frame may fill, and the only part AllocQuad locks. The quad
// buffer must therefore hold at least kQuadTableSize quads.
constexpr UINT kFrameLockBytes = Gfx::kQuadTableSize * 4 * sizeof(QuadVertex);
constexpr DWORD kDynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;
// Position, normal and one pair of texture coordinates: 3 + 3 + 2 floats, 32 bytes a vertex.
// CreateMesh copies MeshVertex arrays as raw bytes, so that struct has to keep exactly this
// layout.
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Copies the 16 floats as they lie, with no transposing. Both this and FromD3D rely on
// math::matrix4 being 64 bytes in the same element order as D3DMATRIX; a change to either needs a
// real conversion here.
D3DMATRIX ToD3D(const math::matrix4& m) {
  D3DMATRIX out;
  std::memcpy(&out.m[0][0], &m, sizeof out.m);
  return out;
}

math::matrix4 FromD3D(const D3DMATRIX& m) {
  math::matrix4 out;
  std::memcpy(static_cast<void*>(&out), &m.m[0][0], sizeof out);
  return out;
}

}  // namespace

Gfx_DX8::Gfx_DX8() {
  D3DXMatrixIdentity(&perspective_);
  D3DXMatrixIdentity(&ortho_);
}

Gfx_DX8::~Gfx_DX8() {
  Shutdown();
  ReleaseDeviceObjects();
}

// Called by the destructor and at the start of Init, so it has to work on a renderer that holds
// nothing: each pointer is tested and then cleared, and a second call finds nothing to do.
void Gfx_DX8::ReleaseDeviceObjects() {
  // What the renderer still holds at the end: textures nobody gave back
  // (the cached ones keep their first reference for the whole run), meshes,
  // the buffers and the surfaces, then the device and the Direct3D object.
  for (std::uint32_t h = 1; h <= highestTexture_; ++h) {
    if (IDirect3DTexture8* t = textures_.Get(h)) {
      // Releases until the count reaches zero, whoever took the extra references, so no texture
      // pointer or handle obtained earlier may be used after this.
      while (t->Release() > 0) {
      }
      textures_.Remove(h);
    }
  }
  textureCache_.Clear();
  emptyTile_ = kNoTexture;
  for (std::uint32_t h = 1; h <= highestMesh_; ++h) {
    if (ID3DXMesh* m = meshes_.Get(h)) {
      m->Release();
      meshes_.Remove(h);
    }
  }
  // Has to come before the device goes, since it still calls the device to unbind the stream and
  // the indexes.
  ReleaseBuffers();
  if (device_) device_->Release();
  device_ = nullptr;
  if (d3d_) d3d_->Release();
  d3d_ = nullptr;
}

// Orders the full-screen formats by preference. Rank 0 means not usable: Init accepts only ranks
// above its starting value of 0. The ranks up to that of A1R5G5B5 are the 16-bit formats, which
// Init relies on for its 16-bit limit.
int Gfx_DX8::FormatRank(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return 5;
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_A1R5G5B5:
      return 3;
    case D3DFMT_X1R5G5B5:
      return 2;
    case D3DFMT_R5G6B5:
      return 1;
    default:
      return 0;
  }
}

// --- start-up ---------------------------------------------------------------------

bool Gfx_DX8::Init(int width, int height, bool windowed, int bitsPerPixel, bool vsync,
                   bool depthBuffer) {
  BaseInit(width, height, windowed);
  // Lets Init be called again: whatever an earlier call created is gone before a new Direct3D
  // object is made.
  ReleaseDeviceObjects();

  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d_) {
    Out_log("Can't create D3D interface");
    return false;
  }

  D3DADAPTER_IDENTIFIER8 id{};
  d3d_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id);
  // The structure starts zeroed and the result of the call is not tested, so a failed query just
  // logs empty strings. The last byte is forced to zero to keep the logging within the arrays.
  id.Driver[sizeof id.Driver - 1] = 0;
  id.Description[sizeof id.Description - 1] = 0;
  Out_log("D3D Driver: %s", id.Driver);
  Out_log("Description: %s", id.Description);
  // The driver version packs four 16-bit numbers into two 32-bit halves: a high part of 0x00060005
  // is logged as 6.5, followed by the two numbers of the low part.
  const DWORD high = static_cast<DWORD>(id.DriverVersion.HighPart);
  const DWORD low = id.DriverVersion.LowPart;
  Out_log("Version: %d.%d.%d.%d", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));

  D3DDISPLAYMODE desktop{};
  if (d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop) != D3D_OK ||
      desktop.Format == D3DFMT_UNKNOWN) {
    Out_log("Can't determine desktop video mode");
    // The windowed back buffer takes its format from the desktop, so only a windowed start depends
    // on this query; a full-screen start picks its own format below.
    if (windowed) return false;
  }

  HWND window = GetWindow();
  // Both parameter sets are filled in whichever mode is asked for, because ResetDevice picks
  // between them when the mode is switched later.
  windowedParams_ = D3DPRESENT_PARAMETERS{};
  windowedParams_.BackBufferWidth = static_cast<UINT>(width);
  windowedParams_.BackBufferHeight = static_cast<UINT>(height);
  windowedParams_.BackBufferFormat = desktop.Format;
  windowedParams_.BackBufferCount = 1;
  windowedParams_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  windowedParams_.hDeviceWindow = window;
  windowedParams_.Windowed = TRUE;
  windowedParams_.EnableAutoDepthStencil = depthBuffer ? TRUE : FALSE;
  windowedParams_.AutoDepthStencilFormat = depthBuffer ? D3DFMT_D16 : D3DFMT_UNKNOWN;
  // A window's default interval waits for the display; without vsync it
  // presents at once.
  windowedParams_.FullScreen_PresentationInterval =
      vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

  // The most preferred format among the modes of the asked size, the first
  // of equal preference winning; 16 bits a pixel keeps to 16-bit formats.
  D3DFORMAT best = D3DFMT_UNKNOWN;
  int bestRank = 0;
  const UINT modes = d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < modes; ++i) {
    D3DDISPLAYMODE m{};
    if (d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &m) != D3D_OK) continue;
    if (m.Width != static_cast<UINT>(width) || m.Height != static_cast<UINT>(height)) continue;
    const int rank = FormatRank(m.Format);
    // At 16 bits a pixel, ranks 4 and 5 are passed over. If the size is offered in X8R8G8B8 and
    // R5G6B5, rank 4 is skipped and rank 1 wins; at any other depth X8R8G8B8 would win.
    if (bitsPerPixel == 16 && rank > FormatRank(D3DFMT_A1R5G5B5)) continue;
    if (rank > bestRank) {
      best = m.Format;
      bestRank = rank;
    }
  }
  if (best == D3DFMT_UNKNOWN) {
    Out_log("Can't find appropriate full screen video mode");
    // Without a matching mode a windowed start can still go on; best then stays D3DFMT_UNKNOWN in
    // the full-screen parameters.
    if (!windowed) return false;
  }

  fullScreenParams_ = D3DPRESENT_PARAMETERS{};
  fullScreenParams_.BackBufferWidth = static_cast<UINT>(width);
  fullScreenParams_.BackBufferHeight = static_cast<UINT>(height);
  fullScreenParams_.BackBufferFormat = best;
  fullScreenParams_.BackBufferCount = 1;
  fullScreenParams_.SwapEffect = D3DSWAPEFFECT_FLIP;
  fullScreenParams_.hDeviceWindow = window;
  fullScreenParams_.Windowed = FALSE;
  fullScreenParams_.EnableAutoDepthStencil = depthBuffer ? TRUE : FALSE;
  fullScreenParams_.AutoDepthStencilFormat = depthBuffer ? D3DFMT_D16 : D3DFMT_UNKNOWN;
  fullScreenParams_.FullScreen_PresentationInterval =
      vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

  if (d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                         D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                         windowed ? &windowedParams_ : &fullScreenParams_, &device_) != D3D_OK) {
    device_ = nullptr;
    Out_log("Can't create D3D device");
    return false;
  }
  // Records the mode the device really is in, as opposed to windowed_, which is the mode wanted.
  // RestoreDeviceAs falls back to this one when a switch is refused.
  deviceWindowed_ = windowed;
  device_->GetDeviceCaps(&caps_);

  // A device lost at once is restored by the first frames; one that cannot
  // be set up (no buffers) would only ever show a black screen.
  return RestoreDeviceAs() != Restore::Failed;
}

// --- device restore -----------------------------------------------------------------

bool Gfx_DX8::RestoreDevice() { return RestoreDeviceAs() == Restore::Done; }

// Forgets the frame's queued quads, lines and custom objects. The locked pointers are cleared with
// them, which makes the next AllocQuad or AddLine lock its buffer again.
void Gfx_DX8::DropQueuedDrawing() {
  ResetFrame();
  quadLocked_ = nullptr;
  lineLocked_ = nullptr;
  customDraws_.clear();
}

// Lets go of everything that would make Reset fail: buffers in the default pool and the references
// held on the back buffer and depth surface. Queued drawing goes first because its pointers lead
// into these buffers. Also the way to clear up after a CreateBuffers that stopped halfway.
void Gfx_DX8::ReleaseBuffers() {
  DropQueuedDrawing();
  // The device keeps its own reference to a bound buffer, so the buffer is unbound before it is
  // released; the index buffer is treated the same way below.
  if (device_) device_->SetStreamSource(0, nullptr, 0);
  if (quadBuffer_) quadBuffer_->Release();
  quadBuffer_ = nullptr;
  if (indexBuffer_) {
    if (device_) device_->SetIndices(nullptr, 0);
    indexBuffer_->Release();
    indexBuffer_ = nullptr;
  }
  if (lineBuffer_) lineBuffer_->Release();
  lineBuffer_ = nullptr;
  if (renderTarget_) renderTarget_->Release();
  renderTarget_ = nullptr;
  if (depthSurface_) depthSurface_->Release();
  depthSurface_ = nullptr;
}

HRESULT Gfx_DX8::ResetDevice() {
  return device_->Reset(windowed_ ? &windowedParams_ : &fullScreenParams_);
}

// Brings the device back and rebuilds all that a reset destroys. Lost means the device cannot be
// reset yet and the caller may try again; Failed means that a reset or the buffers were refused,
// or that there is no device.
Gfx_DX8::Restore Gfx_DX8::RestoreDeviceAs() {
  // Set first and cleared only at the very end, so every early return leaves the request standing
  // and the next Render tries again.
  needsReset_ = 1;
  if (!device_) return Restore::Failed;
  if (device_->TestCooperativeLevel() == D3DERR_DEVICELOST) return Restore::Lost;

  ReleaseBuffers();
  // Each holder of device resources must release them here or Reset is refused. If the reset then
  // fails, the next attempt calls OnDeviceLost again with no OnDeviceRestored between, so
  // implementations have to accept repeated calls.
  for (IDeviceResource* r : deviceResources_) r->OnDeviceLost(this);

  HRESULT hr = ResetDevice();
  if (hr == D3DERR_DEVICELOST) return Restore::Lost;
  if (hr != D3D_OK) {
    // A mode the device refuses (a full-screen mode that cannot be set, say)
    // must not leave the renderer believing it is in it: go back to the
    // mode the device was in.
    if ((windowed_ != 0) == deviceWindowed_) return Restore::Failed;
    windowed_ = deviceWindowed_ ? 1 : 0;
    hr = ResetDevice();
    if (hr == D3DERR_DEVICELOST) return Restore::Lost;
    if (hr != D3D_OK) return Restore::Failed;
  }
  deviceWindowed_ = windowed_ != 0;

  // A reset puts all render states and transforms back to their defaults, so they are set anew
  // each time and not just at start-up.
  ApplyTransformsAndStates();
  PlaceWindow();
  if (!CreateBuffers()) return Restore::Failed;
  // Both getters add a reference, which ReleaseBuffers gives back before the next reset.
  device_->GetRenderTarget(&renderTarget_);
  device_->GetDepthStencilSurface(&depthSurface_);
  // Called once the states and buffers are in place, so a resource can use the renderer while it
  // rebuilds itself.
  for (IDeviceResource* r : deviceResources_) r->OnDeviceRestored(this);

  if (windowed_) {
    ClipCursor(nullptr);
  } else {
    // In full screen the pointer is confined to the display area; the windowed branch lifts that
    // limit again.
    const RECT screen{0, 0, width_, height_};
    ClipCursor(&screen);
  }
  if (Application* app = GetApp()) app->OnDeviceReset();
  UpdateFullscreenCheckBoxes();
  needsReset_ = 0;
  return Restore::Done;
}

void Gfx_DX8::ApplyTransformsAndStates() {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // Only the orthographic matrix is set on the device; the perspective one is computed alongside
  // it from the same size and kept. Both have the near plane at 1 and the far plane at 2500.
  D3DXMatrixOrthoLH(&ortho_, w, h, 1.0f, 2500.0f);
  D3DXMatrixPerspectiveFovLH(&perspective_, D3DX_PI / 4, w / h, 1.0f, 2500.0f);
  // Turned half a circle about x (y runs down the screen) and moved so that
  // pixel (0, 0) is the top-left corner; the distance is the one at which a
  // 45-degree view would show 600 pixels.
  D3DXMATRIX view;
  // At 800 by 600 a point (x, y, z) becomes (x - 400, 300 - y, d - z): pixel (0, 0) lands at
  // (-400, 300) and (800, 600) at (400, -300). Here d is 300 / tan(22.5 degrees), about 724, so a
  // larger z is nearer to the viewer.
  D3DXMatrixRotationX(&view, -D3DX_PI);
  view._41 = -w / 2;
  view._42 = h / 2;
  view._43 = 300.0f / std::tan(D3DX_PI / 8);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &ortho_);

  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  for (DWORD stage = 0; stage < 2; ++stage) {
    device_->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  // Colour and alpha are both texture times vertex colour, which is how the colour written by
  // AddQuadFaded dims a picture.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void Gfx_DX8::PlaceWindow() {
  HWND window = GetWindow();
  const RECT* r = windowed_ ? windowedRect_ : fullScreenRect_;
  // Without a rectangle for the current mode the window is left as it is.
  if (!window || !r) return;
  const std::uint32_t style = windowed_ ? windowedStyle_ : fullScreenStyle_;
  SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(style | WS_VISIBLE));
  LONG_PTR ex = GetWindowLongPtrA(window, GWL_EXSTYLE);
  if (windowed_)
    ex &= ~static_cast<LONG_PTR>(WS_EX_TOPMOST);
  else
    ex |= static_cast<LONG_PTR>(WS_EX_TOPMOST);
  SetWindowLongPtrA(window, GWL_EXSTYLE, ex);
  // SWP_FRAMECHANGED makes Windows apply the style changed above; without it the old frame could
  // stay on screen.
  SetWindowPos(window, windowed_ ? HWND_NOTOPMOST : HWND_TOPMOST, r->left, r->top,
               r->right - r->left, r->bottom - r->top, SWP_FRAMECHANGED);
}

// Keeps the check boxes in step with the mode actually reached, which differs from the one asked
// for when RestoreDeviceAs had to fall back.
void Gfx_DX8::UpdateFullscreenCheckBoxes() {
  if (!root_) return;
  for (PanelControlCheckBox* box : CollectCheckBoxesByPrefix(root_, "fullscreen"))
    box->SetChecked(windowed_ == 0);
}

// Makes the quad, index and line buffers, in that order, and returns false at the first failure.
// Buffers finished before that stay in their members until ReleaseBuffers, which the next restore
// calls first.
bool Gfx_DX8::CreateBuffers() {
  BYTE* p = nullptr;
  if (device_->CreateVertexBuffer(kQuadBufferBytes, kDynamicUsage, kQuadFvf, D3DPOOL_DEFAULT,
                                  &quadBuffer_) != D3D_OK) {
    quadBuffer_ = nullptr;
    Out_log("Can't create VB");
    return false;
  }
  if (quadBuffer_->Lock(0, 0, &p, 0) != D3D_OK) {
    Out_log("Can't lock VB");
    quadBuffer_->Release();
    quadBuffer_ = nullptr;
    return false;
  }
  auto* qv = reinterpret_cast<QuadVertex*>(p);
  for (UINT i = 0; i < kQuadBufferQuads * 4; ++i)
    qv[i] = QuadVertex{10.0f, 10.0f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
  quadBuffer_->Unlock();

  OutputDebugStringA("IB create\n");
  if (device_->CreateIndexBuffer(kIndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                 D3DPOOL_DEFAULT, &indexBuffer_) != D3D_OK) {
    indexBuffer_ = nullptr;
    Out_log("Can't create IB");
    return false;
  }
  if (indexBuffer_->Lock(0, 0, &p, D3DLOCK_DISCARD) != D3D_OK) {
    Out_log("Can't lock IB");
    indexBuffer_->Release();
    indexBuffer_ = nullptr;
    return false;
  }
  // Two triangles a quad: top-left, top-right, bottom-left and top-right,
  // bottom-right, bottom-left. Indexes are 16 bits: past quad 16383 they
  // wrap, which no frame reaches.
  auto* ix = reinterpret_cast<WORD*>(p);
  for (UINT q = 0; q < kQuadBufferQuads; ++q) {
    // Corners lie in the order top-left, top-right, bottom-left, bottom-right. Quad 1 starts at
    // vertex 4 and gets the indexes 4, 5, 6 and 5, 7, 6. The last quad that fits 16 bits is 16383,
    // with vertices 65532 to 65535.
    const UINT b = 4 * q;
    WORD* six = ix + 6 * q;
    six[0] = static_cast<WORD>(b);
    six[1] = static_cast<WORD>(b + 1);
    six[2] = static_cast<WORD>(b + 2);
    six[3] = static_cast<WORD>(b + 1);
    six[4] = static_cast<WORD>(b + 3);
    six[5] = static_cast<WORD>(b + 2);
  }
  indexBuffer_->Unlock();
  OutputDebugStringA("IB created\n");

  if (device_->CreateVertexBuffer(kLineBufferBytes, kDynamicUsage, kQuadFvf, D3DPOOL_DEFAULT,
                                  &lineBuffer_) != D3D_OK) {
    lineBuffer_ = nullptr;
    Out_log("Can't create VB lines");
    return false;
  }
  if (lineBuffer_->Lock(0, 0, &p, 0) != D3D_OK) {
    Out_log("Can't lock VB lines");
    lineBuffer_->Release();
    lineBuffer_ = nullptr;
    return false;
  }
  auto* lv = reinterpret_cast<LineVertex*>(p);
  // AddLine writes only x, y and the colour, so the 0 and 1 stored here in the third and fourth
  // fields are the values every line is drawn with.
  for (UINT i = 0; i < kLineBufferVertices; ++i)
    lv[i] = LineVertex{10.0f, 10.0f, 0.0f, 1.0f, 0xFFFFFFFFu};
  lineBuffer_->Unlock();
  return true;
}

void Gfx_DX8::SetResolution(int width, int height) {
  // The new size reaches the device when ResetDevice next passes these parameters on. The
  // full-screen set keeps the size for which Init looked up a display mode.
  windowedParams_.BackBufferWidth = static_cast<UINT>(width);
  windowedParams_.BackBufferHeight = static_cast<UINT>(height);
  Gfx::SetResolution(width, height);
}

// --- the frame ----------------------------------------------------------------------------

void Gfx_DX8::Render() {
  if (!device_) return;
  // While the device stays lost nothing of the frame runs, neither the traversal nor the updates
  // nor the load queue.
  if (needsReset_ && !RestoreDevice()) return;

  // A running fade: the speed is applied per unit of raw time, and at either end the value is
  // pinned and the speed zeroed, so the fade stops by itself. AddQuadFaded reads the result.
  if (brightnessSpeed_ != 0) {
    brightness_ += static_cast<float>(brightnessSpeed_) * Timer::Instance()->GetRawDelta();
    if (brightness_ <= kBrightnessLow) {
      brightness_ = kBrightnessLow;
      brightnessSpeed_ = 0;
    } else if (brightness_ >= kBrightnessHigh) {
      brightness_ = kBrightnessHigh;
      brightnessSpeed_ = 0;
    }
  }

  if (device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColor_, 1.0f, 0) !=
      D3D_OK) {
    Out_log("Can' t clear");
    return;
  }
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

  if (TransformNode* cursor = cursorNodes_[shownCursor_])
    cursor->SetPosition(Mouse::Instance()->GetRawPosition());

  TraverseScene();
  // Taken before Flush, which resets the frame's state, so the update loop below covers exactly
  // the entries the traversal left.
  const std::uint32_t drawn = drawCount_;
  Flush();

  // Presents only on a working device. One that can be reset now is flagged for the next Render;
  // one still lost is simply left, and the test is repeated next frame.
  const HRESULT level = device_->TestCooperativeLevel();
  if (level == D3D_OK)
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  else if (level == D3DERR_DEVICENOTRESET)
    needsReset_ = 1;

  for (std::uint32_t i = 0; i < drawn; ++i) drawList_[i]->Update();
  drawCount_ = 0;
  // Loading waits while a reset is pending.
  if (!needsReset_) ProcessLoadQueue();
}

bool Gfx_DX8::BeginScene() { return device_->BeginScene() == D3D_OK; }

void Gfx_DX8::EndScene() { device_->EndScene(); }

// Custom objects are solid 3D shapes among flat quads: for them depth testing, depth writing and
// back-face culling are switched on, and EndCustomState turns all three off again for the quads.
void Gfx_DX8::BeginCustomState() {
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

void Gfx_DX8::EndCustomState() {
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

void Gfx_DX8::SetBlendMode(std::uint32_t mode) {
  // Up to 7 the whole value is the mode; above it only a low byte of 5 or 8
  // means anything, and any other value changes nothing.
  std::uint32_t kind = mode;
  if (mode > 7) {
    kind = mode & 0xFFu;
    if (kind != BLEND_ALPHAREF && kind != BLEND_COMMON) return;
  }
  DWORD source, destination;
  bool alphaTest = false;
  switch (kind) {
    case BLEND_NORMAL:
    case BLEND_LINE:
      source = D3DBLEND_SRCALPHA;
      destination = D3DBLEND_INVSRCALPHA;
      break;
    case BLEND_ADDITIVE:
      source = D3DBLEND_ONE;
      destination = D3DBLEND_ONE;
      break;
    case BLEND_WHITECOLOR:
      source = D3DBLEND_ONE;
      destination = D3DBLEND_INVSRCCOLOR;
      break;
    case BLEND_COLOR:
      source = D3DBLEND_SRCCOLOR;
      destination = D3DBLEND_INVSRCCOLOR;
      break;
    case BLEND_BLACKCOLOR:
      source = D3DBLEND_ZERO;
      destination = D3DBLEND_INVSRCCOLOR;
      break;
    case BLEND_ALPHAREF:
      source = D3DBLEND_ONE;
      destination = D3DBLEND_ZERO;
      alphaTest = true;
      break;
    case BLEND_ADDALPHA:
      source = D3DBLEND_SRCALPHA;
      destination = D3DBLEND_ONE;
      break;
    case BLEND_COMMON:
      // The two top bytes are Direct3D blend factors as they stand: 0x05 in bits 24 to 31 and 0x06
      // in bits 16 to 23 select source alpha and inverse source alpha, the same pair as
      // BLEND_NORMAL.
      source = (mode >> 24) & 0xFFu;
      destination = (mode >> 16) & 0xFFu;
      break;
    default:
      return;
  }
  device_->SetRenderState(D3DRS_SRCBLEND, source);
  device_->SetRenderState(D3DRS_DESTBLEND, destination);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest ? TRUE : FALSE);
  if (alphaTest) {
    // The reference value for the alpha test travels in the top byte of the mode; a plain mode
    // value of 7 or less leaves it at 0.
    device_->SetRenderState(D3DRS_ALPHAREF, (mode >> 24) & 0xFFu);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  }
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Reserves the next quad of the frame and points out at its four vertices in the locked buffer.
// Returns -1 with out null when it can't. The index serves both the vertices and quadEntries_, so
// the two stay parallel.
int Gfx_DX8::AllocQuad(QuadVertex*& out) {
  out = nullptr;
  // A quad that could not be drawn is not queued.
  if (!quadBuffer_ || !indexBuffer_) return -1;
  if (!quadLocked_) {
    BYTE* p = nullptr;
    // Locked once, by the first quad of a frame, and kept locked until Flush; later quads just
    // move along the same pointer.
    if (quadBuffer_->Lock(0, kFrameLockBytes, &p, 0) != D3D_OK) return -1;
    quadLocked_ = reinterpret_cast<QuadVertex*>(p);
  }
  // The table has room for 8192 entries; the frame hands out 8191 of them
  // and refuses the rest rather than overwrite a quad not yet drawn.
  if (quadsQueued_ + 1 >= kQuadTableSize) return -1;
  const int index = static_cast<int>(quadsQueued_++);
  out = quadLocked_ + 4 * index;
  return index;
}

// The returned pointer leads into the locked buffer, so a caller may still change the vertices,
// but only until Flush unlocks it. Null means the quad was not queued.
QuadVertex* Gfx_DX8::AddQuad(const Quad& quad) {
  QuadVertex* p = nullptr;
  const int index = AllocQuad(p);
  if (index < 0) return nullptr;
  QuadEntry& e = quadEntries_[index];
  e.texture = quad.texture;
  e.blend = quad.blend;
  e.custom = 0;
  std::memcpy(p, quad.v, sizeof quad.v);
  AddBatch(quad.texture, quad.blend, false);
  return p;
}

QuadVertex* Gfx_DX8::AddQuadFaded(const Quad& quad) {
  QuadVertex* p = AddQuad(quad);
  if (!p) return nullptr;
  const std::uint32_t b = static_cast<std::uint32_t>(static_cast<int>(brightness_)) & 0xFFu;
  // The first corner's colour is applied to all four corners, and its alpha is kept. With a
  // brightness of 128 a channel of 255 becomes 255 * 128 / 256 = 127; at 255 it becomes 254.
  const std::uint32_t c = p[0].color;
  const std::uint32_t r = (((c >> 16) & 0xFFu) * b) / 256;
  const std::uint32_t g = (((c >> 8) & 0xFFu) * b) / 256;
  const std::uint32_t bl = ((c & 0xFFu) * b) / 256;
  const std::uint32_t faded = (c & 0xFF000000u) | (r << 16) | (g << 8) | bl;
  for (int i = 0; i < 4; ++i) p[i].color = faded;
  return p;
}

// Takes up a quad slot whose vertices are not drawn; the slot only fixes the object's place in the
// drawing order among the quads. The pointer is kept until Flush, so the object has to live that
// long.
void Gfx_DX8::AddCustomDraw(ICustomDraw* object) {
  QuadVertex* p = nullptr;
  const int index = AllocQuad(p);
  if (index < 0) return;
  customDraws_.push_back(object);
  // Ids count from 1, and Flush subtracts one to find the object. The object is added only after
  // the slot is secured, so the list has no entry without a slot.
  const std::uint32_t id = static_cast<std::uint32_t>(customDraws_.size());
  QuadEntry& e = quadEntries_[index];
  e.texture = id;
  e.blend = 0;
  e.custom = 1;
  AddBatch(id, 0, true);
}

void Gfx_DX8::AddLine(const math::vector2& a, const math::vector2& b, std::uint32_t argb) {
  if (!lineLocked_) {
    BYTE* p = nullptr;
    if (!lineBuffer_ || lineBuffer_->Lock(0, 0, &p, 0) != D3D_OK) return;
    lineLocked_ = reinterpret_cast<LineVertex*>(p);
  }
  if (linesQueued_ >= kMaxLineVertices) return;
  LineVertex* v = lineLocked_ + linesQueued_;
  v[0].x = a.x;
  v[0].y = a.y;
  v[0].color = argb;
  v[1].x = b.x;
  v[1].y = b.y;
  v[1].color = argb;
  linesQueued_ += 2;
}

// Used again after each custom object, since DrawCustom may have bound buffers and a vertex format
// of its own.
void Gfx_DX8::BindQuadStream() {
  device_->SetStreamSource(0, quadBuffer_, sizeof(QuadVertex));
  device_->SetVertexShader(kQuadFvf);
  device_->SetIndices(indexBuffer_, 0);
}

void Gfx_DX8::Flush() {
  if (!device_) return;
  if (!BeginScene()) {
    Out_log("Can' t begin");
    return;
  }
  DrawSortedList();
  // The last run is still open when the list ends; without this push its quads would never be
  // drawn.
  runs_.push_back(currentRun_);

  const D3DXMATRIX identity = Identity();
  device_->SetTransform(D3DTS_WORLD, &identity);
  std::uint32_t texture = kNoTexture;
  std::uint32_t blend = 0;
  SetBlendMode(0);
  device_->SetTexture(0, nullptr);

  // Direct3D can't draw from a locked buffer, so the lock taken by AllocQuad ends here, before the
  // first draw call.
  if (quadBuffer_) quadBuffer_->Unlock();
  quadLocked_ = nullptr;
  if (quadBuffer_ && indexBuffer_) {
    BindQuadStream();
    // Each run is a number of consecutive quads that share the entry of their first quad. With
    // runs of 3 and 2, the second has first = 3: it starts at vertex 12 and index 18 and draws 8
    // vertices as 4 triangles.
    UINT first = 0;
    for (const std::uint32_t n : runs_) {
      if (n == 0) continue;
      const QuadEntry& e = quadEntries_[first];
      if (e.custom) {
        BeginCustomState();
        if (e.texture >= 1 && e.texture <= customDraws_.size())
          customDraws_[e.texture - 1]->DrawCustom(this);
        device_->SetTransform(D3DTS_WORLD, &identity);
        BindQuadStream();
        EndCustomState();
        // The object may have left any texture or blend mode behind, so the remembered values are
        // reset and the next textured run binds its texture again even if it is the same one.
        texture = kNoTexture;
        blend = 0;
        SetBlendMode(0);
      } else {
        // A run without a texture draws with whatever is bound.
        if (e.texture != texture && e.texture != kNoTexture) {
          device_->SetTexture(0, GetTextureObject(e.texture));
          texture = e.texture;
        }
        if (e.blend != blend) {
          blend = e.blend;
          SetBlendMode(blend);
        }
        // A run the device refuses is skipped; the frame goes on.
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, n * 4, first * 6, n * 2);
      }
      first += n;
    }
  }

  device_->SetIndices(nullptr, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetBlendMode(0);
  device_->SetTexture(0, nullptr);

  if (lineBuffer_) {
    lineBuffer_->Unlock();
    device_->SetStreamSource(0, lineBuffer_, sizeof(LineVertex));
    device_->SetVertexShader(kLineFvf);
    // Lines come after all the quads and so lie on top of them. linesQueued_ counts vertices, two
    // to a line.
    device_->DrawPrimitive(D3DPT_LINELIST, 0, linesQueued_ / 2);
  }

  DropQueuedDrawing();
  EndScene();
}

// --- textures -------------------------------------------------------------------------------

IDirect3DTexture8* Gfx_DX8::GetTextureObject(std::uint32_t texture) const {
  return texture == kNoTexture ? nullptr : textures_.Get(texture);
}

// One level of 32-bit pixels with alpha; the third argument is ignored. Returns kNoTexture for a
// missing device, a size that isn't positive or a refusal by Direct3D.
std::uint32_t Gfx_DX8::CreateTexture(int width, int height, int) {
  if (!device_ || width <= 0 || height <= 0) return kNoTexture;
  IDirect3DTexture8* t = nullptr;
  if (device_->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                             D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != D3D_OK ||
      !t)
    return kNoTexture;
  const std::uint32_t h = textures_.Add(t);
  // The highest handle ever given out is the upper end of the loop in ReleaseDeviceObjects;
  // without it late textures would be passed over there.
  if (h > highestTexture_) highestTexture_ = h;
  return h;
}

math::vector2 Gfx_DX8::GetTextureSize(std::uint32_t texture) {
  IDirect3DTexture8* t = GetTextureObject(texture);
  D3DSURFACE_DESC d{};
  // A size of (-1, -1) stands for no such texture.
  if (!t || t->GetLevelDesc(0, &d) != D3D_OK) return math::vector2(-1.0f, -1.0f);
  return math::vector2(static_cast<float>(d.Width), static_cast<float>(d.Height));
}

std::uint32_t* Gfx_DX8::LockTexture(std::uint32_t texture, int& pitch) {
  IDirect3DTexture8* t = GetTextureObject(texture);
  if (!t) return nullptr;
  D3DLOCKED_RECT r{};
  if (t->LockRect(0, &r, nullptr, 0) != D3D_OK) return nullptr;
  // The pitch is in bytes and may exceed width * 4, while the returned pointer steps in 32-bit
  // pixels: the next row is pitch / 4 elements on. A successful lock must be paired with
  // UnlockTexture.
  pitch = r.Pitch;
  return static_cast<std::uint32_t*>(r.pBits);
}

void Gfx_DX8::UnlockTexture(std::uint32_t texture) {
  if (IDirect3DTexture8* t = GetTextureObject(texture)) t->UnlockRect(0);
}

bool Gfx_DX8::SaveTexture(std::uint32_t texture, const char* file) {
  IDirect3DTexture8* t = GetTextureObject(texture);
  if (!t || !file) return false;
  return D3DXSaveTextureToFileA(file, D3DXIFF_DDS, t, nullptr) == D3D_OK;
}

void Gfx_DX8::SetTexture(int, std::uint32_t texture) {
  // kNoTexture leaves the current texture bound and does not clear it. The stage argument is
  // ignored; stage 0 is always used.
  if (!device_ || texture == kNoTexture) return;
  device_->SetTexture(0, GetTextureObject(texture));
}

// --- meshes and matrices ----------------------------------------------------------------------

std::uint32_t Gfx_DX8::CreateMesh(const std::vector<MeshVertex>& vertices,
                                  const std::vector<MeshFace>& faces) {
  if (!device_ || vertices.empty() || faces.empty()) return kNoMesh;
  ID3DXMesh* mesh = nullptr;
  if (D3DXCreateMeshFVF(static_cast<DWORD>(faces.size()), static_cast<DWORD>(vertices.size()),
                        D3DXMESH_MANAGED, kMeshFvf, device_, &mesh) != D3D_OK ||
      !mesh)
    return kNoMesh;
  BYTE* p = nullptr;
  // Vertices, indexes and attributes are filled in turn, each only if the step before worked. A
  // failed lock anywhere leaves filled false, and the half-made mesh is released below.
  bool filled = mesh->LockVertexBuffer(0, &p) == D3D_OK;
  if (filled) {
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(MeshVertex));
    mesh->UnlockVertexBuffer();
    filled = mesh->LockIndexBuffer(0, &p) == D3D_OK;
  }
  if (filled) {
    auto* ix = reinterpret_cast<WORD*>(p);
    for (std::size_t f = 0; f < faces.size(); ++f) {
      // The mesh is created without 32-bit indexes, so the index buffer holds WORDs and only the
      // low 16 bits of each index are kept.
      ix[3 * f] = static_cast<WORD>(faces[f].i0 & 0xFFFFu);
      ix[3 * f + 1] = static_cast<WORD>(faces[f].i1 & 0xFFFFu);
      ix[3 * f + 2] = static_cast<WORD>(faces[f].i2 & 0xFFFFu);
    }
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    filled = mesh->LockAttributeBuffer(0, &attributes) == D3D_OK;
    if (filled) {
      // The attribute is the subset number that DrawMesh later selects faces by.
      for (std::size_t f = 0; f < faces.size(); ++f) attributes[f] = faces[f].attribute;
      mesh->UnlockAttributeBuffer();
    }
  }
  if (!filled) {
    mesh->Release();
    return kNoMesh;
  }
  // Three entries a face, one for each edge. An epsilon of 0 joins only vertices at exactly the
  // same position, and the optimiser needs the result to sort faces by attribute, which groups
  // each subset for DrawSubset.
  std::vector<DWORD> adjacency(faces.size() * 3);
  mesh->GenerateAdjacency(0.0f, adjacency.data());
  mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, adjacency.data(), nullptr,
                        nullptr, nullptr);
  const std::uint32_t h = meshes_.Add(mesh);
  if (h > highestMesh_) highestMesh_ = h;
  return h;
}

void Gfx_DX8::ReleaseMesh(std::uint32_t mesh) {
  if (ID3DXMesh* m = mesh == kNoMesh ? nullptr : meshes_.Get(mesh)) {
    m->Release();
    // The handle is removed along with the reference, so ReleaseDeviceObjects doesn't release the
    // mesh a second time.
    meshes_.Remove(mesh);
  }
}

void Gfx_DX8::DrawMesh(int subset, std::uint32_t mesh) {
  if (ID3DXMesh* m = mesh == kNoMesh ? nullptr : meshes_.Get(mesh))
    m->DrawSubset(static_cast<DWORD>(subset));
}

void Gfx_DX8::SetWorldMatrix(const math::matrix4& m) {
  if (!device_) return;
  const D3DMATRIX d = ToD3D(m);
  device_->SetTransform(D3DTS_WORLD, &d);
}

math::matrix4 Gfx_DX8::GetWorldMatrix() {
  // Identity is what callers get when there is no device; GetProjectionMatrix does the same.
  D3DMATRIX d = Identity();
  if (device_) device_->GetTransform(D3DTS_WORLD, &d);
  return FromD3D(d);
}

void Gfx_DX8::SetProjectionMatrix(const math::matrix4& m) {
  if (!device_) return;
  const D3DMATRIX d = ToD3D(m);
  device_->SetTransform(D3DTS_PROJECTION, &d);
}

math::matrix4 Gfx_DX8::GetProjectionMatrix() {
  D3DMATRIX d = Identity();
  if (device_) device_->GetTransform(D3DTS_PROJECTION, &d);
  return FromD3D(d);
}
