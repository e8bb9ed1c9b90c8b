// The Direct3D 8 layer on its recording back end: what it records, what a
// test can script, and the checks every device call makes (both back ends
// share them).
#include <gtest/gtest.h>

#include "tests/platform/D3DFixture.h"

using d3dfix::DeviceFixture;
using d3dtest::Address;
using d3dtest::Op;

namespace {

// These tests drive the Direct3D 8 interfaces through a recorder that stands behind them, then
// compare return codes, logged calls and the device state the recorder holds. The install tests
// put a recorder in place and create the Direct3D object by hand; the others use this fixture,
// which opens an 800 by 600 device with its buffers ready. Control runs in both directions: a test
// scripts failures or device loss through the recorder, and reads back what the device calls left
// there. Scripting therefore has to come before the call it is meant to affect.
class D3DRec : public ::testing::Test {
 protected:
  // A fatal assertion here makes gtest skip the test body, so the bodies can use the device and
  // recorder pointers without checking them.
  void SetUp() override { ASSERT_TRUE(f.OpenRecorder(800, 600)); }
  d3dtest::Recorder& rec() { return *f.recorder; }
  DeviceFixture f;
};

// Serves two purposes: the key for private data, and an interface id that the device must not
// recognise.
const GUID kTag = {0x4B455354, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

// Installing a recorder affects one creation. The count of adapter queries is 1 after the first
// object and must still be 1 after the second object has answered the same query.
TEST(D3DRecInstall, OnlyTheNextCreateTakesTheRecorder) {
  auto rec = d3dtest::InstallRecorder();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_EQ(rec->Count(Op::Direct3DCreate8), 1u);
  const d3dtest::Call* c = rec->LastOf(Op::Direct3DCreate8);
  EXPECT_EQ(c->args[0], D3D_SDK_VERSION);
  EXPECT_EQ(c->args[1], Address(d3d));
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  EXPECT_EQ(rec->Count(Op::GetAdapterCount), 1u);
  // The object goes away here, but the recorder is read again below, so its log has to outlive the
  // object that filled it.
  EXPECT_EQ(d3d->Release(), 0u);
  // The next one is GL again and reports nothing to the recorder.
  IDirect3D8* gl = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(gl, nullptr);
  gl->GetAdapterCount();
  EXPECT_EQ(rec->Count(Op::GetAdapterCount), 1u);
  gl->Release();
}

// Creation reports failure by a null pointer alone, so the HRESULT that was scripted can be seen
// only in the recorded call.
TEST(D3DRecInstall, ScriptedCreateFailureAndAWrongVersionGiveNull) {
  auto rec = d3dtest::InstallRecorder();
  rec->Fail(Op::Direct3DCreate8, E_FAIL);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  EXPECT_EQ(rec->LastOf(Op::Direct3DCreate8)->result, E_FAIL);
  // A fresh recorder is put in place so that the wrong version is first tried with one waiting.
  d3dtest::InstallRecorder();
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  EXPECT_EQ(Direct3DCreate8(119), nullptr);  // GL refuses it too
  // Leaves no recorder waiting that a later test's create could pick up.
  d3dtest::UninstallRecorder();
}

TEST(D3DRecInstall, ModesAndDesktopAreTheTestsOwn) {
  auto rec = d3dtest::InstallRecorder();
  // The two modes share a size but differ in refresh rate and format, so reading index 1 shows
  // that the right entry came back and not just a matching resolution.
  rec->modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_R5G6B5}};
  // An unknown format is handed through as it is; the layer must not replace it with a usable one.
  rec->desktopMode = {1280, 1024, 60, D3DFMT_UNKNOWN};
  std::snprintf(rec->identifier.Driver, sizeof rec->identifier.Driver, "drv.dll");
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_EQ(d3d->GetAdapterModeCount(0), 2u);
  // One adapter exists, so adapter 1 has no modes; the count is 0 because this method has no error
  // code to return.
  EXPECT_EQ(d3d->GetAdapterModeCount(1), 0u);
  D3DDISPLAYMODE m{};
  ASSERT_EQ(d3d->EnumAdapterModes(0, 1, &m), D3D_OK);
  EXPECT_EQ(m.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(m.RefreshRate, 75u);
  // With two modes the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &m), D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
  EXPECT_EQ(m.Width, 1280u);
  EXPECT_EQ(m.Format, D3DFMT_UNKNOWN);
  rec->Fail(Op::GetAdapterDisplayMode, D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3DERR_NOTAVAILABLE);
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_STREQ(id.Driver, "drv.dll");
  EXPECT_EQ(rec->LastOf(Op::GetAdapterIdentifier)->args[1], D3DENUM_NO_WHQL_LEVEL);
  d3d->Release();
}

// Each row starts from arguments that are accepted and changes a few of them, so a refusal can be
// put down to that change.
TEST(D3DRecInstall, CreateDeviceChecksItsArguments) {
  auto rec = d3dtest::InstallRecorder();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // A made-up handle that belongs to no window; the accepted rows show that the recorder does not
  // need a real one.
  HWND w = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10));
  IDirect3DDevice8* dev = nullptr;
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer
  // held here.
  struct Case {
    const char* name;
    void (*change)(D3DPRESENT_PARAMETERS&, DWORD&, D3DDEVTYPE&);
    HRESULT want;
  } cases[] = {
      {"as the renderer asks", [](D3DPRESENT_PARAMETERS&, DWORD&, D3DDEVTYPE&) {}, D3D_OK},
      {"two processing kinds",
       [](D3DPRESENT_PARAMETERS&, DWORD& b, D3DDEVTYPE&) { b |= D3DCREATE_HARDWARE_VERTEXPROCESSING; },
       D3DERR_INVALIDCALL},
      {"no processing kind", [](D3DPRESENT_PARAMETERS&, DWORD& b, D3DDEVTYPE&) { b = 0; },
       D3DERR_INVALIDCALL},
      {"reference device", [](D3DPRESENT_PARAMETERS&, DWORD&, D3DDEVTYPE& t) { t = D3DDEVTYPE_REF; },
       D3DERR_NOTAVAILABLE},
      {"window with an interval",
       [](D3DPRESENT_PARAMETERS& p, DWORD&, D3DDEVTYPE&) {
         // In a window this interval is refused, while the next row shows that immediate
         // presentation is allowed.
         p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
       },
       D3DERR_INVALIDCALL},
      {"window presenting at once",
       [](D3DPRESENT_PARAMETERS& p, DWORD&, D3DDEVTYPE&) {
         p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
       },
       D3D_OK},
      {"depth without a depth format",
       [](D3DPRESENT_PARAMETERS& p, DWORD&, D3DDEVTYPE&) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; },
       D3DERR_INVALIDCALL},
      {"full screen of no size",
       [](D3DPRESENT_PARAMETERS& p, DWORD&, D3DDEVTYPE&) {
         p.Windowed = FALSE;
         // The height stays at 768, so one zero dimension is enough for a refusal in full screen.
         p.BackBufferWidth = 0;
       },
       D3DERR_INVALIDCALL},
      {"full screen with vsync",
       [](D3DPRESENT_PARAMETERS& p, DWORD&, D3DDEVTYPE&) {
         p.Windowed = FALSE;
         p.SwapEffect = D3DSWAPEFFECT_FLIP;
         // The same interval that was refused for a window is valid here, because the rule depends
         // on the Windowed flag.
         p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
       },
       D3D_OK},
  };
  for (const Case& c : cases) {
    // Built anew on every pass, so that one row's changes do not leak into the next.
    D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(w, 1024, 768, true);
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    c.change(p, behaviour, type);
    EXPECT_EQ(d3d->CreateDevice(0, type, w, behaviour, &p, &dev), c.want) << c.name;
    if (c.want == D3D_OK) {
      ASSERT_NE(dev, nullptr) << c.name;
      // None of the accepted rows touches the width, so 1024 holds for all of them.
      EXPECT_EQ(rec->LastOf(Op::CreateDevice)->params.BackBufferWidth, 1024u);
      EXPECT_EQ(dev->Release(), 0u);
    } else {
      // After the first row dev still holds the address of a released device. The second row is
      // refused, so this passes only if a failed call writes null to the output pointer.
      EXPECT_EQ(dev, nullptr) << c.name;
    }
  }
  // The arguments below are those of the accepted first row, so the error can come only from the
  // script.
  rec->Fail(Op::CreateDevice, D3DERR_NOTAVAILABLE);
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(w, 1024, 768, true);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, w, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &dev),
            D3DERR_NOTAVAILABLE);
  d3d->Release();
}

TEST_F(D3DRec, CallsAreRecordedWithTheirArguments) {
  // Opening the device has already logged calls of its own; without this the count of four and the
  // indexes below would not hold.
  rec().ClearCalls();
  f.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  f.device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DXMATRIX m;
  D3DXMatrixRotationX(&m, 1.0f);
  // _43 is row 4, column 3, which lands at 3 * 4 + 2 = 14 in the flat list of sixteen floats.
  // Index 5 is _22, the cosine of the rotation about x.
  m._43 = 724.0f;
  f.device->SetTransform(D3DTS_VIEW, &m);
  f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
  ASSERT_EQ(rec().Calls().size(), 4u);
  const auto& c = rec().Calls();
  EXPECT_EQ(c[0].op, Op::SetRenderState);
  EXPECT_EQ(c[0].object, f.device);
  EXPECT_EQ(c[0].args, (std::vector<std::uint64_t>{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}));
  EXPECT_EQ(c[1].args, (std::vector<std::uint64_t>{0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}));
  EXPECT_EQ(c[2].args[0], D3DTS_VIEW);
  ASSERT_EQ(c[2].floats.size(), 16u);
  EXPECT_FLOAT_EQ(c[2].floats[14], 724.0f);
  EXPECT_FLOAT_EQ(c[2].floats[5], std::cos(1.0f));
  EXPECT_EQ(c[3].op, Op::Clear);
  // The integer arguments follow the order of the call: rectangle count, rectangle pointer, flags,
  // colour. The depth value is a float and goes into the separate list.
  EXPECT_EQ(c[3].args[2], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  EXPECT_EQ(c[3].args[3], 0xFF102030u);
  EXPECT_EQ(c[3].floats, std::vector<float>{1.0f});
  EXPECT_EQ(OpName(c[3].op), std::string("Clear"));
  // The state as the device holds it.
  EXPECT_EQ(rec().State().renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_FLOAT_EQ(rec().State().view._43, 724.0f);
}

// A recorded draw carries a copy of the state, vertices and indexes it used, so a test can look at
// them after the scene has ended.
TEST_F(D3DRec, DrawsKeepTheirStateVerticesAndIndexes) {
  IDirect3DTexture8* t = f.MakeTexture(2, 2, {1, 2, 3, 4});
  std::array<d3dfix::QuadVertex, 4> a, b;
  d3dfix::Corners(a.data(), 0, 0, 10, 10, 0xFF000001);
  d3dfix::Corners(b.data(), 20, 0, 30, 10, 0xFF000002);
  f.PutQuads({a, b});
  f.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  f.device->SetTexture(0, t);
  ASSERT_EQ(f.device->BeginScene(), D3D_OK);
  ASSERT_EQ(f.DrawQuads(0, 2), D3D_OK);
  f.device->EndScene();
  const d3dtest::Call* c = rec().LastOf(Op::DrawIndexedPrimitive);
  ASSERT_NE(c, nullptr);
  // Two quads are 2 * 4 = 8 vertices and 2 * 2 = 4 triangles; the minimum index and the start
  // index are both 0.
  EXPECT_EQ(c->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 0, 8, 0, 4}));
  ASSERT_TRUE(c->draw);
  EXPECT_EQ(c->draw->state.textures[0], t);
  EXPECT_EQ(c->draw->state.fvf, d3dfix::kQuadFvf);
  EXPECT_EQ(c->draw->state.stride, 24u);
  EXPECT_EQ(c->draw->state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  ASSERT_EQ(c->draw->vertices.size(), 8u * 24u);
  d3dfix::QuadVertex second{};
  // The second quad begins at vertex 4, so at byte 4 * 24 = 96 of the copied vertices.
  std::memcpy(&second, c->draw->vertices.data() + 4 * 24, 24);
  EXPECT_EQ(second.colour, 0xFF000002u);
  EXPECT_FLOAT_EQ(second.x, 20.0f);
  // Every quad is two triangles over four corners, 0 1 2 and 1 3 2; the second quad repeats the
  // pattern with 4 added.
  EXPECT_EQ(c->draw->indices, (std::vector<DWORD>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
  // The binding keeps the texture alive inside the device, so it is undone before the caller's
  // reference is given up.
  f.device->SetTexture(0, nullptr);
  t->Release();
}

// Fail answers for a limited number of calls, one unless a count is given, and then the real
// behaviour returns. Answer stays in force until ClearAnswers.
TEST_F(D3DRec, ScriptedFailuresComeOnceOrAlways) {
  rec().Fail(Op::Clear, E_FAIL);
  EXPECT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), E_FAIL);
  EXPECT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  rec().Fail(Op::BeginScene, D3DERR_INVALIDCALL, 2);
  EXPECT_EQ(f.device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->BeginScene(), D3DERR_INVALIDCALL);
  // This also shows that the two refused calls opened no scene: had either done so, a third
  // BeginScene would be refused as nested.
  EXPECT_EQ(f.device->BeginScene(), D3D_OK);
  EXPECT_EQ(f.device->EndScene(), D3D_OK);
  rec().Answer(Op::Lock, D3DERR_INVALIDCALL);
  // A value other than null, so that the check below proves the failed lock cleared the pointer.
  BYTE* p = reinterpret_cast<BYTE*>(1);
  EXPECT_EQ(f.quads->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(p, nullptr);
  // The answer belongs to the operation and not to one object, so a different buffer gets it too.
  EXPECT_EQ(f.lines->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
  rec().ClearAnswers();
  EXPECT_EQ(f.lines->Lock(0, 0, &p, 0), D3D_OK);
  f.lines->Unlock();
  rec().Fail(Op::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DVertexBuffer8* vb = nullptr;
  EXPECT_EQ(f.device->CreateVertexBuffer(96, 0, d3dfix::kQuadFvf, D3DPOOL_DEFAULT, &vb),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vb, nullptr);
  // A scripted failure is recorded with its result.
  EXPECT_EQ(rec().CallsOf(Op::Clear).front()->result, E_FAIL);
}

// The path is lost, then ready to reset, then working. LoseDevice and MakeResettable make the
// first two steps, and only a successful Reset makes the last.
TEST_F(D3DRec, ALostDeviceComesBackThroughReset) {
  EXPECT_EQ(f.device->TestCooperativeLevel(), D3D_OK);
  rec().LoseDevice();
  EXPECT_EQ(f.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Buffers in the default pool would make Reset fail with D3DERR_INVALIDCALL even on a healthy
  // device. Dropping them first leaves the loss as the sole reason for the refusal below.
  f.DropBuffers();
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(f.window, 800, 600, true);
  EXPECT_EQ(f.device->Reset(&p), D3DERR_DEVICELOST);
  // Drawing into a lost device goes on quietly.
  EXPECT_EQ(f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  rec().MakeResettable();
  EXPECT_EQ(f.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present goes on saying the device is lost even when it can be reset; TestCooperativeLevel is
  // the call that tells the two stages apart.
  EXPECT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(f.device->Reset(&p), D3D_OK);
  EXPECT_EQ(f.device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(f.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Default pool buffers do not come through a reset, so they have to be made again.
  EXPECT_TRUE(f.MakeBuffers());
}

TEST_F(D3DRec, ResetWaitsForEveryDefaultPoolReferenceAndKeepsManagedTextures) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0xFF123456});
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(f.window, 1024, 768, true);
  EXPECT_EQ(f.device->Reset(&p), D3DERR_INVALIDCALL);  // the three buffers
  f.DropBuffers();
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* depth = nullptr;
  // Both getters give the caller a reference, and such a reference blocks Reset just as a live
  // buffer does.
  ASSERT_EQ(f.device->GetRenderTarget(&target), D3D_OK);
  ASSERT_EQ(f.device->GetDepthStencilSurface(&depth), D3D_OK);
  D3DSURFACE_DESC d{};
  target->GetDesc(&d);
  EXPECT_EQ(d.Width, 800u);
  EXPECT_EQ(f.device->Reset(&p), D3DERR_INVALIDCALL);  // the surfaces
  // The count returned covers the caller's references, so it reaches 0 although the device still
  // uses the surface.
  EXPECT_EQ(target->Release(), 0u);
  // The depth surface is still held, so one remaining reference is enough to refuse.
  EXPECT_EQ(f.device->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(depth->Release(), 0u);
  // The lighting state and the texture binding are moved off their defaults first; otherwise the
  // checks after the reset would pass even if nothing had been restored.
  f.device->SetRenderState(D3DRS_LIGHTING, FALSE);
  f.device->SetTexture(0, t);
  ASSERT_EQ(f.device->Reset(&p), D3D_OK);
  // States and bindings are back to their defaults; the texture stays.
  EXPECT_EQ(rec().State().renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
  EXPECT_EQ(rec().State().renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(rec().State().textures[0], nullptr);
  ASSERT_EQ(f.device->GetRenderTarget(&target), D3D_OK);
  target->GetDesc(&d);
  EXPECT_EQ(d.Width, 1024u);
  target->Release();
  D3DLOCKED_RECT r{};
  ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
  // A managed texture keeps its texels through the reset, so the caller need not load them again.
  EXPECT_EQ(*static_cast<DWORD*>(r.pBits), 0xFF123456u);
  t->UnlockRect(0);
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_TRUE(f.MakeBuffers());
}

// Binding a texture does not show in the count: after AddRef gives 2 and SetTexture binds it, the
// next Release gives 1, not 2.
TEST_F(D3DRec, ReleaseCountsOnlyTheCallersReferences) {
  IDirect3DTexture8* t = f.MakeTexture(2, 2, {0, 0, 0, 0});
  EXPECT_EQ(t->AddRef(), 2u);
  f.device->SetTexture(0, t);
  EXPECT_EQ(t->Release(), 1u);
  // The last reference goes while the texture is bound: the count says 0,
  // and the object waits for the device to let it go.
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(rec().State().textures[0], t);
  // The caller has no reference left at this point, so t must not be used after the device drops
  // its own hold here.
  EXPECT_EQ(f.device->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(rec().LastOf(Op::Release)->args[0], 0u);
}

TEST_F(D3DRec, ObjectsAnswerOnlyForIUnknown) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0});
  void* same = nullptr;
  ASSERT_EQ(t->QueryInterface(IID_IUnknown, &same), S_OK);
  EXPECT_EQ(same, static_cast<IUnknown*>(t));
  // A successful query hands out a reference and is logged as an AddRef with the new count, which
  // is why two Releases are needed at the end.
  EXPECT_EQ(rec().LastOf(Op::AddRef)->args[0], 2u);
  // Starts as a valid address, so that the check for null shows the failed query wrote to it.
  void* none = &same;
  EXPECT_EQ(f.device->QueryInterface(kTag, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(f.quads->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(t->Release(), 1u);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(D3DRec, ObjectsOutliveTheirDevice) {
  IDirect3DTexture8* t = f.MakeTexture(2, 2, {5, 6, 7, 8});
  f.device->SetTexture(0, t);
  IDirect3DVertexBuffer8* vb = f.quads;
  // The fixture gives up its own reference to this buffer when it closes; this second one keeps
  // the object alive for the Release at the end.
  vb->AddRef();
  // The texture is still bound at this moment, so closing has to undo the binding without
  // destroying an object the caller holds.
  f.Close();
  D3DLOCKED_RECT r{};
  ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
  EXPECT_EQ(static_cast<DWORD*>(r.pBits)[3], 8u);
  t->UnlockRect(0);
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(D3DRec, PrivateDataKeepsItsBytes) {
  IDirect3DTexture8* t = f.MakeTexture(1, 1, {0});
  DWORD size = 4, out = 0;
  EXPECT_EQ(t->GetPrivateData(kTag, &out, &size), D3DERR_NOTFOUND);
  const DWORD hash = 0x17B650AD;
  ASSERT_EQ(t->SetPrivateData(kTag, &hash, 4, 0), D3D_OK);
  ASSERT_EQ(t->GetPrivateData(kTag, &out, &size), D3D_OK);
  EXPECT_EQ(out, hash);
  EXPECT_EQ(size, 4u);
  WORD small = 0;
  size = 2;
  // Two bytes cannot take the four stored, so the call fails and writes the needed size, 4, back
  // into size.
  EXPECT_EQ(t->GetPrivateData(kTag, &small, &size), D3DERR_MOREDATA);
  EXPECT_EQ(size, 4u);
  size = 0;
  // A null buffer asks for the size alone and counts as success, unlike a buffer that is too
  // small.
  EXPECT_EQ(t->GetPrivateData(kTag, nullptr, &size), D3D_OK);
  EXPECT_EQ(size, 4u);
  GUID other = kTag;
  // Only the last byte of the key differs, so the lookup has to compare the whole GUID. The size
  // is 4 from the call before, so it cannot be the cause of the refusal.
  other.Data4[7] = 9;
  EXPECT_EQ(t->GetPrivateData(other, &out, &size), D3DERR_NOTFOUND);
  EXPECT_EQ(t->FreePrivateData(kTag), D3D_OK);
  EXPECT_EQ(t->GetPrivateData(kTag, &out, &size), D3DERR_NOTFOUND);
  EXPECT_EQ(t->SetPrivateData(kTag, &hash, 4, D3DSPD_IUNKNOWN), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->GetType(), D3DRTYPE_TEXTURE);
  t->Release();
}

// A level count of 0, which in Direct3D asks for a full mipmap chain, is accepted but still gives
// one level; asking for 2 is refused. The 8192 row is over the 4096 limit that the device reports
// in its caps.
TEST_F(D3DRec, TexturesAreOneLevelOfThirtyTwoBits) {
  struct Case {
    UINT w, h, levels;
    D3DFORMAT format;
    HRESULT want;
  } cases[] = {
      {1024, 1024, 1, D3DFMT_A8R8G8B8, D3D_OK},   {32, 64, 0, D3DFMT_A8R8G8B8, D3D_OK},
      {16, 16, 1, D3DFMT_X8R8G8B8, D3D_OK},       {16, 16, 2, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
      {16, 16, 1, D3DFMT_R5G6B5, D3DERR_INVALIDCALL}, {0, 16, 1, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
      {8192, 16, 1, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(f.device->CreateTexture(c.w, c.h, c.levels, 0, c.format, D3DPOOL_MANAGED, &t), c.want)
        << c.w << "x" << c.h;
    // A refused creation leaves t null and there is nothing more to look at.
    if (!t) continue;
    D3DSURFACE_DESC d{};
    ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Width, c.w);
    EXPECT_EQ(d.Height, c.h);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(t->GetLevelDesc(1, &d), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
  }
}

TEST_F(D3DRec, TextureLocksKeepContentsAndRefuseNesting) {
  IDirect3DTexture8* t = f.MakeTexture(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  D3DLOCKED_RECT r{};
  RECT area{1, 1, 3, 2};
  ASSERT_EQ(t->LockRect(0, &r, &area, 0), D3D_OK);
  EXPECT_EQ(r.Pitch, 16);
  // The rectangle starts at column 1 of row 1 in a texture four texels wide, so pBits points at
  // texel 1 * 4 + 1 = 5, whose value is 6. The pitch stays that of the whole row, 4 * 4 = 16
  // bytes.
  EXPECT_EQ(*static_cast<DWORD*>(r.pBits), 6u);
  D3DLOCKED_RECT again{};
  EXPECT_EQ(t->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL);
  *static_cast<DWORD*>(r.pBits) = 60;
  EXPECT_EQ(t->UnlockRect(0), D3D_OK);
  // A second unlock is an error for a texture, whereas a vertex buffer accepts it.
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
  // The right edge, 5, is past the width of 4, so the rectangle is refused and not cut to fit.
  RECT outside{3, 0, 5, 1};
  EXPECT_EQ(t->LockRect(0, &r, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->LockRect(1, &r, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
  const auto* p = static_cast<const DWORD*>(r.pBits);
  // The 60 written through the partial lock sits at texel 5 of the full view, and its neighbours
  // are unchanged.
  EXPECT_EQ(p[5], 60u);
  EXPECT_EQ(p[7], 8u);
  t->UnlockRect(0);
  rec().Fail(Op::LockRect, D3DERR_INVALIDCALL);
  EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(r.pBits, nullptr);
  t->Release();
}

TEST_F(D3DRec, BufferLocksStayInsideAndKeepContents) {
  BYTE* p = nullptr;
  // A quad takes 4 vertices of 24 bytes, 96 in all.
  const UINT size = DeviceFixture::kQuads * 96;
  // The offset leaves exactly 96 bytes, so a length of 97 goes over the end by one.
  EXPECT_EQ(f.quads->Lock(size - 96, 97, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.quads->Lock(size + 1, 0, &p, 0), D3DERR_INVALIDCALL);
  // A length of 0 means everything from the offset to the end, so p[0] is byte 96 of the buffer
  // and turns up as p[96] in the lock from 0 below.
  ASSERT_EQ(f.quads->Lock(96, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  p[0] = 0xAB;
  f.quads->Unlock();
  EXPECT_EQ(f.quads->Unlock(), D3D_OK);  // not locked: nothing happens
  ASSERT_EQ(f.quads->Lock(0, 192, &p, 0), D3D_OK);
  EXPECT_EQ(p[96], 0xAB);
  f.quads->Unlock();
  D3DVERTEXBUFFER_DESC d{};
  ASSERT_EQ(f.quads->GetDesc(&d), D3D_OK);
  EXPECT_EQ(d.Size, size);
  EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(d.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP);
  EXPECT_EQ(d.FVF, d3dfix::kQuadFvf);
  // The refused locks came earlier, so the last one logged is the lock of 192 bytes from offset 0.
  const d3dtest::Call* lock = rec().LastOf(Op::Lock);
  EXPECT_EQ(lock->object, f.quads);
  EXPECT_EQ(lock->args[0], 0u);
  EXPECT_EQ(lock->args[1], 192u);
}

TEST_F(D3DRec, DrawsAreRefusedOutsideTheirBuffersAndScenes) {
  std::array<d3dfix::QuadVertex, 4> q;
  d3dfix::Corners(q.data(), 0, 0, 1, 1, 0xFFFFFFFF);
  f.PutQuads({q});
  // Stream, vertex format and indexes are bound by hand, since the rows below call the draw
  // methods directly.
  f.device->SetStreamSource(0, f.quads, 24);
  f.device->SetVertexShader(d3dfix::kQuadFvf);
  f.device->SetIndices(f.indices, 0);
  const UINT quads = DeviceFixture::kQuads;
  // Outside a scene.
  EXPECT_EQ(f.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(f.device->BeginScene(), D3D_OK);
  // The refusal leaves the open scene as it was, or the accepted draws below would fail.
  EXPECT_EQ(f.device->BeginScene(), D3DERR_INVALIDCALL);
  // The declared range is min to min + count - 1, and every index used must fall inside it. The
  // first quad uses 0 to 3, so a range of 4 to 7 misses it and a range of 0 to 2 is one short.
  // Starting at index 6 moves the full run of quads * 6 indexes past the end by one quad.
  struct Case {
    const char* name;
    UINT min, count, start, prims;
    HRESULT want;
  } cases[] = {
      {"one quad", 0, 4, 0, 2, D3D_OK},
      {"every quad", 0, quads * 4, 0, quads * 2, D3D_OK},
      {"no primitives", 0, 0, 0, 0, D3D_OK},
      {"indexes past the buffer", 0, quads * 4, 6, quads * 2, D3DERR_INVALIDCALL},
      {"vertices outside the declared range", 4, 4, 0, 2, D3DERR_INVALIDCALL},
      {"declared range too short", 0, 3, 0, 2, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.min, c.count, c.start, c.prims),
              c.want)
        << c.name;
  // A base vertex that moves the indexes past the vertices.
  f.device->SetIndices(f.indices, 4);
  // The base of 4 is added to each index, so the last quad reaches vertex quads * 4 + 3, while the
  // buffer ends at quads * 4 - 1.
  EXPECT_EQ(f.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, quads * 4, 0, quads * 2),
            D3DERR_INVALIDCALL);
  f.device->SetIndices(f.indices, 0);
  // A stride narrower than the format, a locked buffer, no stream.
  f.device->SetStreamSource(0, f.quads, 20);
  EXPECT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  f.device->SetStreamSource(0, f.quads, 24);
  BYTE* p = nullptr;
  f.quads->Lock(0, 0, &p, 0);
  EXPECT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  f.quads->Unlock();
  // Three vertices from quads * 4 - 3 end on the last one in the buffer. Starting one later, as in
  // the next call, needs a vertex that is not there.
  EXPECT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLELIST, quads * 4 - 3, 1), D3D_OK);
  EXPECT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLELIST, quads * 4 - 2, 1), D3DERR_INVALIDCALL);
  f.device->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->SetVertexShader(0x1), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->EndScene(), D3D_OK);
  EXPECT_EQ(f.device->EndScene(), D3DERR_INVALIDCALL);
}

// Resources belong to the device that made them, and the same kind of object from a second live
// device is turned down by all three binding calls.
TEST_F(D3DRec, ObjectsOfAnotherDeviceAreRefused) {
  DeviceFixture other;
  ASSERT_TRUE(other.OpenRecorder(64, 64));
  IDirect3DTexture8* t = other.MakeTexture(1, 1, {0});
  EXPECT_EQ(f.device->SetTexture(0, t), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->SetStreamSource(0, other.quads, 24), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->SetIndices(other.indices, 0), D3DERR_INVALIDCALL);
  // Stages count from 0, so this is the first past the end; the range is checked even when the
  // call would merely unbind.
  EXPECT_EQ(f.device->SetTexture(D3D_TEXTURE_STAGES, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(f.device->SetStreamSource(1, f.quads, 24), D3DERR_INVALIDCALL);
  t->Release();
}

TEST_F(D3DRec, ClearAsksForDepthOnlyWhereThereIsSome) {
  EXPECT_EQ(f.device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // One rectangle is announced but none is passed, so the count and the pointer must agree.
  EXPECT_EQ(f.device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  f.Close();
  DeviceFixture flat;
  // The third argument leaves out the depth buffer.
  ASSERT_TRUE(flat.OpenRecorder(64, 64, false));
  // Asking to clear depth that does not exist is accepted, so a caller can pass the same flags
  // with or without a depth buffer.
  EXPECT_EQ(flat.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(flat.device->GetDepthStencilSurface(&s), D3DERR_NOTFOUND);
  // The default for depth testing follows the presence of a depth buffer: off here, on for the
  // fixture's usual device.
  EXPECT_EQ(flat.recorder->State().renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
}

TEST_F(D3DRec, TransformsAndStatesReadBack) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, 800, 600, 1, 2500);
  ASSERT_EQ(f.device->SetTransform(D3DTS_PROJECTION, &m), D3D_OK);
  D3DMATRIX back{};
  ASSERT_EQ(f.device->GetTransform(D3DTS_PROJECTION, &back), D3D_OK);
  // Compared byte for byte, since the matrix is stored and returned without any arithmetic that
  // could round it.
  EXPECT_EQ(std::memcmp(&back, &m, sizeof back), 0);
  EXPECT_EQ(f.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m), D3DERR_INVALIDCALL);
  DWORD v = 0;
  ASSERT_EQ(f.device->GetTextureStageState(0, D3DTSS_MAGFILTER, &v), D3D_OK);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_LINEAR));
  // The table size is the first index past the last state, so a write there has to be refused
  // before it reaches the table.
  EXPECT_EQ(f.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_TABLE_SIZE), 1),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(f.device->GetVertexShader(&v), D3D_OK);
  // No vertex format has been set on this device yet, and 0 stands for that.
  EXPECT_EQ(v, 0u);
  ASSERT_EQ(f.device->SetVertexShader(d3dfix::kLineFvf), D3D_OK);
  ASSERT_EQ(f.device->GetVertexShader(&v), D3D_OK);
  EXPECT_EQ(v, d3dfix::kLineFvf);
  D3DCAPS8 caps{};
  ASSERT_EQ(f.device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 4096u);
  EXPECT_EQ(caps.SrcBlendCaps, 0x1FFFu);
}

TEST_F(D3DRec, CountsWithoutKeepingCalls) {
  rec().ClearCalls();
  // With this off the recorder still counts calls and follows the state, but stores no call
  // records. The last value written by the loop is 2, and that is what the state shows.
  rec().keepCalls = false;
  for (int i = 0; i < 3; ++i) f.device->SetRenderState(D3DRS_ALPHAREF, i);
  EXPECT_EQ(rec().Count(Op::SetRenderState), 3u);
  EXPECT_TRUE(rec().Calls().empty());
  EXPECT_EQ(rec().State().renderStates[D3DRS_ALPHAREF], 2u);
}
