// The renderer's device side on the recording back end: start-up and its
// log lines, the full-screen format ranking, the presentation records, the
// transforms and states of every restore, the three buffers, the switch
// between window and full screen and the failures along the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "gui/PanelControlCheckBox.h"
#include "gui/PanelManager.h"
#include "render/scene/TransformNode.h"
#include "tests/render/GfxFixture.h"

using d3dtest::Op;

namespace {

// Drives the renderer on a scripted Direct3D 8 back end and checks the calls, arguments and device
// state it leaves behind. A test usually calls Prepare, edits the answers in rec, calls Start,
// then reads the recorded calls and State() back. Answers that steer the start must be set between
// Prepare and Start. StartRecording covers the start and leaves an empty call list, so later
// counts belong to the test alone. Loops that need a new renderer per case call TearDown and SetUp
// themselves.
class GfxDevice : public gfxtest::GfxFixture {};

TEST_F(GfxDevice, StartUpLogsTheAdapterAndMakesAWindowedDevice) {
  Prepare(1024, 768, true);
  std::snprintf(rec->identifier.Driver, sizeof rec->identifier.Driver, "drv.dll");
  std::snprintf(rec->identifier.Description, sizeof rec->identifier.Description, "Test Adapter");
  // Each part packs two 16-bit numbers, high word first: (6 << 16) | 14 prints as 6.14 and (10 <<
  // 16) | 9999 as 10.9999. Four different values make a swapped word or part show up in the log
  // line.
  rec->identifier.DriverVersion.HighPart = (6 << 16) | 14;
  rec->identifier.DriverVersion.LowPart = (10u << 16) | 9999u;
  ASSERT_TRUE(Start(1024, 768));
  EXPECT_EQ(Log(),
            "D3D Driver: drv.dll\nDescription: Test Adapter\nVersion: 6.14.10.9999\n");

  const d3dtest::Call* create = rec->LastOf(Op::CreateDevice);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->args[0], 0u);
  EXPECT_EQ(create->args[1], static_cast<std::uint64_t>(D3DDEVTYPE_HAL));
  EXPECT_EQ(create->args[2], d3dtest::Address(window));
  EXPECT_EQ(create->args[3], static_cast<std::uint64_t>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
  EXPECT_TRUE(create->params.Windowed);
  EXPECT_EQ(rec->CallsOf(Op::Direct3DCreate8).at(0)->args[0], 220u);
  const d3dtest::Call* id = rec->LastOf(Op::GetAdapterIdentifier);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->args[1], static_cast<std::uint64_t>(D3DENUM_NO_WHQL_LEVEL));
  EXPECT_FALSE(gfx->NeedsReset());
  // The start itself performs one reset after creating the device. Tests that count resets must
  // clear the call list first or allow for this one.
  EXPECT_EQ(rec->Count(Op::Reset), 1u);
  EXPECT_NE(gfx->GetRoot(), nullptr);
  EXPECT_STREQ(gfx->GetRoot()->GetName(), "root");
}

TEST_F(GfxDevice, PresentationRecords) {
  Prepare(1024, 768, true);
  // The desktop format differs on purpose from the X8R8G8B8 expected in full screen, so the checks
  // can tell a back buffer format taken from the desktop from one picked out of the mode list.
  rec->desktopMode = D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_R5G6B5};
  ASSERT_TRUE(Start(1024, 768, true, 32, true, true));
  const D3DPRESENT_PARAMETERS& w = gfx->GetPresentParameters(true);
  EXPECT_EQ(w.BackBufferWidth, 1024u);
  EXPECT_EQ(w.BackBufferHeight, 768u);
  EXPECT_EQ(w.BackBufferFormat, D3DFMT_R5G6B5);  // the desktop's
  EXPECT_EQ(w.BackBufferCount, 1u);
  EXPECT_EQ(w.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(w.hDeviceWindow, window);
  EXPECT_TRUE(w.Windowed);
  EXPECT_TRUE(w.EnableAutoDepthStencil);
  EXPECT_EQ(w.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(w.FullScreen_RefreshRateInHz, 0u);
  // With vsync on, the window's record keeps the default interval of 0, and only the full-screen
  // record asks for D3DPRESENT_INTERVAL_ONE.
  EXPECT_EQ(w.FullScreen_PresentationInterval, 0u);
  const D3DPRESENT_PARAMETERS& f = gfx->GetPresentParameters(false);
  EXPECT_EQ(f.BackBufferWidth, 1024u);
  EXPECT_EQ(f.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(f.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_FALSE(f.Windowed);
  EXPECT_EQ(f.hDeviceWindow, window);
  EXPECT_EQ(f.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(f.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
}

TEST_F(GfxDevice, WithoutVsyncOrDepthBuffer) {
  Prepare(1024, 768, true);
  ASSERT_TRUE(Start(1024, 768, true, 32, false, false));
  const D3DPRESENT_PARAMETERS& f = gfx->GetPresentParameters(false);
  EXPECT_EQ(f.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  // A window's default interval would wait for the display.
  EXPECT_EQ(gfx->GetPresentParameters(true).FullScreen_PresentationInterval,
            D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_FALSE(f.EnableAutoDepthStencil);
  EXPECT_FALSE(gfx->GetPresentParameters(true).EnableAutoDepthStencil);
  // Without a depth buffer the frame's clear still succeeds.
  gfx->Render();
  // Direct3D fails a clear that names the depth buffer when none is attached, so the frame has to
  // leave D3DCLEAR_ZBUFFER out in this set-up.
  EXPECT_EQ(rec->LastOf(Op::Clear)->result, D3D_OK);
  EXPECT_EQ(rec->Count(Op::Present), 1u);
}

// One ranking case: modes is the whole list the adapter reports, bits is the depth passed to
// Start, and chosen is the format expected in the full-screen record.
struct RankCase {
  const char* name;
  std::vector<D3DDISPLAYMODE> modes;
  int bits;
  D3DFORMAT chosen;
};

// Modes of another size drop out first, then the highest FormatRank wins. A request for 16 bits
// also drops the 32-bit formats, but a request for 32 does not drop the 16-bit ones: with A8R8G8B8
// offered only at 800x600 and 1280x768, the 1024x768 R5G6B5 mode is taken although its rank is
// just 1.
TEST_F(GfxDevice, FullScreenFormatIsTheMostPreferredOfTheRequestedSize) {
  const D3DFORMAT A8 = D3DFMT_A8R8G8B8, X8 = D3DFMT_X8R8G8B8, A1 = D3DFMT_A1R5G5B5,
                  X1 = D3DFMT_X1R5G5B5, R565 = D3DFMT_R5G6B5;
  auto M = [](UINT w, UINT h, D3DFORMAT f, UINT hz = 60) { return D3DDISPLAYMODE{w, h, hz, f}; };
  const RankCase cases[] = {
      {"16 bits picks R5G6B5", {M(1024, 768, X8), M(1024, 768, R565)}, 16, R565},
      {"32 bits picks X8R8G8B8", {M(1024, 768, X8), M(1024, 768, R565)}, 32, X8},
      {"A8R8G8B8 beats X8R8G8B8", {M(1024, 768, X8), M(1024, 768, A8)}, 32, A8},
      {"16 bits takes A1R5G5B5 first", {M(1024, 768, R565), M(1024, 768, A1), M(1024, 768, X1)}, 16, A1},
      {"16 bits never a 32-bit mode", {M(1024, 768, A8), M(1024, 768, X1)}, 16, X1},
      {"other sizes do not count", {M(800, 600, A8), M(1024, 768, R565), M(1280, 768, A8)}, 32, R565},
      {"refresh rate is not looked at", {M(1024, 768, X8, 85), M(1024, 768, X8, 60)}, 24, X8},
      {"unknown formats rank 0", {M(1024, 768, D3DFMT_A4R4G4B4), M(1024, 768, X1)}, 32, X1},
  };
  for (const RankCase& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(1024, 768, true);
    rec->modes = k.modes;
    // The start is windowed, yet the full-screen record must be filled in too, because a later
    // switch resets the device with it.
    ASSERT_TRUE(Start(1024, 768, true, k.bits));
    EXPECT_EQ(gfx->GetPresentParameters(false).BackBufferFormat, k.chosen);
    // The next case needs a renderer that has not been started. The SetUp after the last case also
    // leaves a live fixture for the TearDown that the test framework runs itself.
    TearDown();
    SetUp();
  }
}

// A higher rank is preferred and 0 stands for every format without a place in the order, R8G8B8
// included. A1R5G5B5 ranks above R5G6B5, so a 16-bit request takes it even when R5G6B5 comes first
// in the list.
TEST_F(GfxDevice, FormatRanks) {
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_A8R8G8B8), 5);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_X8R8G8B8), 4);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_A1R5G5B5), 3);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_X1R5G5B5), 2);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_R5G6B5), 1);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_R8G8B8), 0);
  EXPECT_EQ(Gfx_DX8::FormatRank(D3DFMT_UNKNOWN), 0);
}

// The missing mode is logged either way but is fatal only when the start asks for full screen.
// That start gives up before CreateDevice is called.
TEST_F(GfxDevice, NoFullScreenModeOfTheSizeStillStartsInAWindow) {
  Prepare(1000, 700, true);
  ASSERT_TRUE(Start(1000, 700, true));
  EXPECT_TRUE(Logged("Can't find appropriate full screen video mode"));
  EXPECT_TRUE(rec->LastOf(Op::CreateDevice)->params.Windowed);
  TearDown();
  SetUp();
  Prepare(1000, 700, true);
  EXPECT_FALSE(Start(1000, 700, false));
  EXPECT_TRUE(Logged("Can't find appropriate full screen video mode"));
  EXPECT_EQ(rec->Count(Op::CreateDevice), 0u);
}

TEST_F(GfxDevice, StartsInFullScreenWithTheFullScreenRecord) {
  Prepare(1024, 768, true);
  ASSERT_TRUE(Start(1024, 768, false));
  EXPECT_FALSE(gfx->IsWindowed());
  const d3dtest::Call* create = rec->LastOf(Op::CreateDevice);
  EXPECT_FALSE(create->params.Windowed);
  EXPECT_EQ(create->params.SwapEffect, D3DSWAPEFFECT_FLIP);
  // The reset during the start must use the same record as the creation, or the device would drop
  // back into a window at once.
  EXPECT_FALSE(rec->LastOf(Op::Reset)->params.Windowed);
  EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// One failure case: op is the call made to fail, message must turn up in the log, and started is
// what Start must return.
struct StartFailure {
  const char* name;
  Op op;
  bool windowed;
  const char* message;
  bool started;
};

// A window's back buffer takes the desktop's format, so a windowed start cannot go on without the
// desktop mode. A full-screen start logs the same message and still succeeds.
TEST_F(GfxDevice, StartUpFailures) {
  const StartFailure cases[] = {
      {"no Direct3D", Op::Direct3DCreate8, true, "Can't create D3D interface", false},
      {"no device", Op::CreateDevice, true, "Can't create D3D device", false},
      {"no desktop mode, window", Op::GetAdapterDisplayMode, true, "Can't determine desktop video mode", false},
      {"no desktop mode, full screen", Op::GetAdapterDisplayMode, false,
       "Can't determine desktop video mode", true},
  };
  for (const StartFailure& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(1024, 768, true);
    rec->Fail(k.op, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(Start(1024, 768, k.windowed), k.started);
    EXPECT_TRUE(Logged(k.message)) << Log();
    // The base part ran whatever happened later.
    EXPECT_NE(gfx->GetRoot(), nullptr);
    TearDown();
    SetUp();
  }
}

TEST_F(GfxDevice, RestoreSetsThePixelTransformsAndTheStates) {
  StartRecording(1024, 768);
  ASSERT_TRUE(gfx->RestoreDevice());
  const d3dtest::DeviceState& s = rec->State();
  // View: half a turn about x, then the translation row.
  EXPECT_FLOAT_EQ(s.view._11, 1.0f);
  // The half turn negates y and the translation adds half the height, so pixel row 0 lands at 384
  // and row 768 at -768 + 384 = -384. Pixel y runs down while view y runs up.
  EXPECT_NEAR(s.view._22, -1.0f, 1e-6);
  EXPECT_NEAR(s.view._33, -1.0f, 1e-6);
  EXPECT_FLOAT_EQ(s.view._41, -512.0f);
  EXPECT_FLOAT_EQ(s.view._42, 384.0f);
  // This distance keeps flat content inside the depth range: a point at z = 0 gets the depth
  // (724.264 - 1) / 2499, about 0.289, well between the limits of 0 and 1.
  EXPECT_NEAR(s.view._43, 724.264f, 1e-3);
  EXPECT_FLOAT_EQ(s.view._44, 1.0f);
  // Orthographic 1024 x 768, depth 1..2500.
  EXPECT_FLOAT_EQ(s.projection._11, 2.0f / 1024);
  EXPECT_FLOAT_EQ(s.projection._22, 2.0f / 768);
  EXPECT_FLOAT_EQ(s.projection._33, 1.0f / 2499);
  EXPECT_FLOAT_EQ(s.projection._43, -1.0f / 2499);
  EXPECT_EQ(std::memcmp(&s.projection, &gfx->GetOrthoProjection(), sizeof(D3DMATRIX)), 0);
  // The perspective one is kept, not set.
  const D3DXMATRIX& p = gfx->GetPerspectiveProjection();
  // A vertical field of view of 45 degrees gives 1 / tan(pi / 8), about 2.414. The horizontal
  // scale is that times 768 / 1024, about 1.811, so shapes keep their proportions.
  EXPECT_NEAR(p._22, 1.0f / std::tan(D3DX_PI / 8), 1e-4);
  EXPECT_NEAR(p._11, p._22 * 768 / 1024, 1e-4);

  struct { D3DRENDERSTATETYPE state; DWORD value; } states[] = {
      {D3DRS_LIGHTING, FALSE}, {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_COLORVERTEX, TRUE}};
  for (const auto& st : states) EXPECT_EQ(s.renderStates[st.state], st.value) << st.state;
  // Clamping keeps linear filtering at the rim of a texture from mixing in texels of the opposite
  // edge.
  for (DWORD stage : {0u, 1u}) {
    EXPECT_EQ(s.stageStates[stage][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(s.stageStates[stage][D3DTSS_ADDRESSV], static_cast<DWORD>(D3DTADDRESS_CLAMP));
  }
  const DWORD* st0 = s.stageStates[0];
  EXPECT_EQ(st0[D3DTSS_MAGFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(st0[D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
  // Colour and alpha are both texture times diffuse, so a vertex colour tints a quad and its alpha
  // fades it.
  EXPECT_EQ(st0[D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(st0[D3DTSS_COLORARG1], D3DTA_TEXTURE);
  EXPECT_EQ(st0[D3DTSS_COLORARG2], D3DTA_DIFFUSE);
  EXPECT_EQ(st0[D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(st0[D3DTSS_ALPHAARG1], D3DTA_TEXTURE);
  EXPECT_EQ(st0[D3DTSS_ALPHAARG2], D3DTA_DIFFUSE);
}

// A pixel position carried through the view and projection, as a point in
// the unit square of the screen (x to the right, y down).
void ToScreen(const d3dtest::DeviceState& s, float x, float y, float& sx, float& sy) {
  // The z of 0.5 does not shift the result, because an orthographic projection does not scale x
  // and y by distance.
  const float in[4] = {x, y, 0.5f, 1.0f};
  float v[4] = {}, c[4] = {};
  // Direct3D multiplies a row vector from the left, hence the sum over the rows k for each column
  // j. Swapping the indices would lose the translation in the fourth row.
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) v[j] += in[k] * s.view.m[k][j];
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) c[j] += v[k] * s.projection.m[k][j];
  // Clip coordinates run from -1 to 1 with y up. Pixel (0, 0) at 1024x768 becomes (-512, 384) in
  // the view and (-1, 1) in clip space, which gives (0, 0) here.
  sx = (c[0] / c[3] + 1) / 2;
  sy = (1 - c[1] / c[3]) / 2;
}

TEST_F(GfxDevice, PixelCoordinatesMapToTheBackBufferCorners) {
  for (auto size : {std::pair<int, int>{1024, 768}, {800, 600}, {640, 480}}) {
    SCOPED_TRACE(size.first);
    StartRecording(size.first, size.second);
    float sx, sy;
    ToScreen(rec->State(), 0, 0, sx, sy);
    EXPECT_NEAR(sx, 0.0f, 1e-5);
    EXPECT_NEAR(sy, 0.0f, 1e-5);
    ToScreen(rec->State(), static_cast<float>(size.first), static_cast<float>(size.second), sx, sy);
    EXPECT_NEAR(sx, 1.0f, 1e-5);
    EXPECT_NEAR(sy, 1.0f, 1e-5);
    TearDown();
    SetUp();
  }
}

TEST_F(GfxDevice, BuffersAreMadeOncePerRestoreWithThePattern) {
  Prepare(1024, 768, true);
  ASSERT_TRUE(Start(1024, 768));
  const auto vbs = rec->CallsOf(Op::CreateVertexBuffer);
  const auto ibs = rec->CallsOf(Op::CreateIndexBuffer);
  ASSERT_EQ(vbs.size(), 2u);
  ASSERT_EQ(ibs.size(), 1u);
  // All three buffers live in D3DPOOL_DEFAULT, whose resources must be released before a device
  // reset. That is why each restore has to make them anew.
  const std::uint64_t dyn = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;
  // Length, usage, format, pool.
  EXPECT_EQ(std::vector<std::uint64_t>(vbs[0]->args.begin(), vbs[0]->args.begin() + 4),
            (std::vector<std::uint64_t>{3145728, dyn, 0x142, D3DPOOL_DEFAULT}));
  EXPECT_EQ(std::vector<std::uint64_t>(ibs[0]->args.begin(), ibs[0]->args.begin() + 4),
            (std::vector<std::uint64_t>{393216, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT}));
  EXPECT_EQ(std::vector<std::uint64_t>(vbs[1]->args.begin(), vbs[1]->args.begin() + 4),
            (std::vector<std::uint64_t>{163840, dyn, 0x142, D3DPOOL_DEFAULT}));

  // The first frame's quads show the index pattern and the filled buffer.
  Quad q;
  q.blend = 0;
  // Six equal quads must go out in a single draw, which gives the 6 * 6 = 36 indices checked
  // below.
  for (int i = 0; i < 6; ++i) ASSERT_NE(gfx->AddQuad(q), nullptr);
  gfx->Render();
  const auto draw = rec->LastOf(Op::DrawIndexedPrimitive);
  ASSERT_NE(draw, nullptr);
  ASSERT_EQ(draw->draw->indices.size(), 36u);
  for (DWORD quad : {0u, 5u}) {
    const DWORD b = 4 * quad;
    const std::vector<DWORD> six(draw->draw->indices.begin() + 6 * quad,
                                 draw->draw->indices.begin() + 6 * quad + 6);
    // Two triangles share the edge between corners 1 and 2. Quad 5 starts at vertex 20, so its
    // indices are 20, 21, 22, 21, 23, 22.
    EXPECT_EQ(six, (std::vector<DWORD>{b, b + 1, b + 2, b + 1, b + 3, b + 2}));
  }
  // A restore makes all three again and nothing in a frame does.
  rec->ClearCalls();
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::CreateVertexBuffer), 0u);
  ASSERT_TRUE(gfx->RestoreDevice());
  EXPECT_EQ(rec->Count(Op::CreateVertexBuffer), 2u);
  EXPECT_EQ(rec->Count(Op::CreateIndexBuffer), 1u);
  // Every buffer was given back before the reset (the device refuses one
  // otherwise).
  EXPECT_EQ(rec->LastOf(Op::Reset)->result, D3D_OK);
}

TEST_F(GfxDevice, LineBufferStartsWithDepthZeroAndUnitRhw) {
  StartRecording();
  // Only positions and a colour are passed in, so the z of 0 and rhw of 1 seen in the drawn
  // vertices have to come from the renderer.
  gfx->AddLine(math::vector2(1, 2), math::vector2(3, 4), 0xFF112233u);
  gfx->Render();
  const auto* line = rec->LastOf(Op::DrawPrimitive);
  ASSERT_NE(line, nullptr);
  ASSERT_GE(line->draw->vertices.size(), 2 * sizeof(LineVertex));
  LineVertex v[2];
  std::memcpy(v, line->draw->vertices.data(), sizeof v);
  EXPECT_EQ(v[0].z, 0.0f);
  EXPECT_EQ(v[0].rhw, 1.0f);
  EXPECT_EQ(v[1].x, 3.0f);
  EXPECT_EQ(v[1].y, 4.0f);
  EXPECT_EQ(v[1].color, 0xFF112233u);
}

// The two counts are creation calls attempted, with the failing one included.
struct BufferFailure {
  Op op;
  const char* message;
  std::size_t vertexBuffers, indexBuffers;
};

// The counts pin the order: the first vertex buffer is created and locked, then the index buffer
// is created, then the second vertex buffer. A failed lock therefore leaves 1 and 0, and a failed
// index buffer 1 and 1.
TEST_F(GfxDevice, AFailedBufferStopsTheRestAndFailsTheStart) {
  const BufferFailure cases[] = {
      {Op::CreateVertexBuffer, "Can't create VB", 1, 0},
      {Op::Lock, "Can't lock VB", 1, 0},
      {Op::CreateIndexBuffer, "Can't create IB", 1, 1},
  };
  for (const BufferFailure& k : cases) {
    SCOPED_TRACE(k.message);
    Prepare(1024, 768, true);
    rec->Fail(k.op, E_OUTOFMEMORY);
    EXPECT_FALSE(Start(1024, 768));
    EXPECT_TRUE(Logged(k.message)) << Log();
    EXPECT_EQ(rec->Count(Op::CreateVertexBuffer), k.vertexBuffers);
    EXPECT_EQ(rec->Count(Op::CreateIndexBuffer), k.indexBuffers);
    EXPECT_TRUE(gfx->NeedsReset());
    // Nothing is queued into a missing buffer; the next frame restores the
    // device first and draws.
    Quad q;
    EXPECT_EQ(gfx->AddQuad(q), nullptr);
    rec->ClearCalls();
    gfx->Render();
    EXPECT_FALSE(gfx->NeedsReset());
    EXPECT_EQ(rec->Count(Op::CreateVertexBuffer), 2u);
    EXPECT_EQ(rec->Count(Op::Present), 1u);
    TearDown();
    SetUp();
  }
}

TEST_F(GfxDevice, WindowAndFullScreenSwitch) {
  Prepare(1024, 768, true);
  ASSERT_TRUE(Start(1024, 768));
  // Check boxes anywhere under the root whose names begin with "fullscreen".
  auto* pane = new TransformNode("pane");
  pane->SetParent(gfx->GetRoot());
  auto* box = new PanelControlCheckBox("fullscreen");
  // The boxes sit at different depths, one even inside the other, so the update has to walk the
  // whole tree. The box named "sound" shows that the name prefix is respected.
  box->SetParent(pane);
  auto* box2 = new PanelControlCheckBox("fullscreen_menu");
  box2->SetParent(box);
  auto* other = new PanelControlCheckBox("sound");
  other->SetParent(pane);
  // A texture made before the switch.
  const std::uint32_t t = gfx->CreateTexture(4, 4, 0);
  int pitch = 0;
  std::uint32_t* px = gfx->LockTexture(t, pitch);
  ASSERT_NE(px, nullptr);
  // This marker is read back after the switch: the handle and the contents of a texture must both
  // outlive the reset.
  px[5] = 0xFF123456u;
  gfx->UnlockTexture(t);
  rec->ClearCalls();

  gfx->SetFullscreen(true);
  EXPECT_FALSE(gfx->IsWindowed());
  const d3dtest::Call* reset = rec->LastOf(Op::Reset);
  ASSERT_NE(reset, nullptr);
  EXPECT_FALSE(reset->params.Windowed);
  EXPECT_EQ(reset->result, D3D_OK);
  EXPECT_EQ(rec->Count(Op::CreateVertexBuffer), 2u);
  // GetWindowLongPtrA returns a signed value, so the cast keeps a style whose top bit is set from
  // comparing as negative. WS_VISIBLE comes on top of the style handed over.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), fullStyle | WS_VISIBLE);
  EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(box2->IsChecked());
  EXPECT_FALSE(other->IsChecked());
  px = gfx->LockTexture(t, pitch);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[5], 0xFF123456u);
  gfx->UnlockTexture(t);
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 1u);

  rec->ClearCalls();
  gfx->SetFullscreen(true);  // no change: nothing happens
  EXPECT_EQ(rec->Count(Op::Reset), 0u);
  gfx->ToggleFullscreen();
  EXPECT_TRUE(gfx->IsWindowed());
  ASSERT_NE(rec->LastOf(Op::Reset), nullptr);
  EXPECT_TRUE(rec->LastOf(Op::Reset)->params.Windowed);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), windowedStyle | WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(box2->IsChecked());
  EXPECT_EQ(gfx->GetTextureSize(t).x, 4.0f);
}

TEST_F(GfxDevice, AModeTheDeviceRefusesLeavesTheRendererInTheOneThatWorks) {
  Prepare(1024, 768, true);
  ASSERT_TRUE(Start(1024, 768));
  auto* box = new PanelControlCheckBox("fullscreen");
  box->SetParent(gfx->GetRoot());
  rec->ClearCalls();
  // Without a count just one Reset fails: the full-screen attempt is refused, and the second one,
  // back in the window, goes through.
  rec->Fail(Op::Reset, D3DERR_INVALIDCALL);
  gfx->SetFullscreen(true);
  const auto resets = rec->CallsOf(Op::Reset);
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_FALSE(resets[0]->params.Windowed);
  EXPECT_EQ(resets[0]->result, D3DERR_INVALIDCALL);
  EXPECT_TRUE(resets[1]->params.Windowed);
  EXPECT_EQ(resets[1]->result, D3D_OK);
  EXPECT_TRUE(gfx->IsWindowed());
  EXPECT_FALSE(gfx->NeedsReset());
  EXPECT_FALSE(box->IsChecked());
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 1u);

  // A reset that fails in the mode the device is in is a failed restore:
  // the frames that follow try again until it works.
  rec->ClearCalls();
  // RestoreDevice uses up the first failure, and the first Render uses up the second and presents
  // nothing. The second Render resets successfully and draws, which makes three resets and one
  // present.
  rec->Fail(Op::Reset, D3DERR_INVALIDCALL, 2);
  EXPECT_FALSE(gfx->RestoreDevice());
  EXPECT_TRUE(gfx->NeedsReset());
  gfx->Render();
  EXPECT_EQ(rec->Count(Op::Present), 0u);
  gfx->Render();
  EXPECT_FALSE(gfx->NeedsReset());
  EXPECT_EQ(rec->Count(Op::Present), 1u);
  EXPECT_EQ(rec->Count(Op::Reset), 3u);
}

TEST_F(GfxDevice, ModeRequestsBeforeTheWindowIsHandedOver) {
  Prepare(1024, 768, true);
  // With no window there is no device work to do, so mode requests may change nothing but the
  // recorded mode.
  gfx->SetWindow(nullptr, nullptr, nullptr, 0, 0);
  gfx->SetFullscreen(false);  // already windowed: nothing
  EXPECT_TRUE(gfx->IsWindowed());
  gfx->SetFullscreen(true);  // only recorded
  EXPECT_FALSE(gfx->IsWindowed());
  EXPECT_EQ(rec->Count(Op::Reset), 0u);
  // Init takes the mode from its own argument.
  gfx->SetWindow(window, &windowedRect, &fullRect, windowedStyle, fullStyle);
  ASSERT_TRUE(Start(1024, 768, true));
  EXPECT_TRUE(gfx->IsWindowed());
  EXPECT_TRUE(rec->LastOf(Op::CreateDevice)->params.Windowed);
}

struct ResetApp : Application {
  int resets = 0;
  void OnDeviceReset() override { ++resets; }
};

// Writes down each notice with the number of resets made so far, which shows whether it came
// before or after the reset. The log is only pointed to and must outlive the listener.
class Listener : public IDeviceResource {
 public:
  explicit Listener(std::shared_ptr<d3dtest::Recorder> r, std::vector<std::string>* l)
      : rec(std::move(r)), log(l) {}
  void OnDeviceLost(Gfx*) override {
    log->push_back("lost, resets so far " + std::to_string(rec->Count(Op::Reset)));
  }
  void OnDeviceRestored(Gfx*) override {
    log->push_back("restored, resets so far " + std::to_string(rec->Count(Op::Reset)));
  }
  std::shared_ptr<d3dtest::Recorder> rec;
  std::vector<std::string>* log;
};

TEST_F(GfxDevice, RestoreTellsListenersAndTheApplication) {
  ResetApp app;
  StartRecording();
  std::vector<std::string> log;
  Listener a(rec, &log), b(rec, &log);
  gfx->AddDeviceResource(&a);
  gfx->AddDeviceResource(&a);  // once only
  gfx->AddDeviceResource(&b);
  // The start may already have raised the counter, so only the difference is checked.
  const int before = app.resets;
  ASSERT_TRUE(gfx->RestoreDevice());
  // Both listeners hear of the loss while the count is still 0, in time to release what a reset
  // would not accept. Two entries per stage, not three, show that adding a twice registers it
  // once.
  EXPECT_EQ(log, (std::vector<std::string>{"lost, resets so far 0", "lost, resets so far 0",
                                           "restored, resets so far 1", "restored, resets so far 1"}));
  EXPECT_EQ(app.resets, before + 1);
  gfx->RemoveDeviceResource(&a);
  // Removing a listener that is no longer registered must do nothing, and b must still get its two
  // notices.
  gfx->RemoveDeviceResource(&a);
  log.clear();
  ASSERT_TRUE(gfx->RestoreDevice());
  EXPECT_EQ(log.size(), 2u);
  // The renderer keeps plain pointers and outlives this function, so a listener on the stack has
  // to be removed before it goes out of scope.
  gfx->RemoveDeviceResource(&b);
}

TEST_F(GfxDevice, SetResolutionResizesTheWindowedBackBuffer) {
  StartRecording();
  gfx->SetResolution(800, 600);
  int w = 0, h = 0;
  gfx->GetResolution(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  const d3dtest::Call* reset = rec->LastOf(Op::Reset);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->params.BackBufferWidth, 800u);
  EXPECT_EQ(reset->params.BackBufferHeight, 600u);
  // Only the windowed record follows the new size. The view does as well, with its shift becoming
  // -800 / 2 = -400.
  EXPECT_EQ(gfx->GetPresentParameters(false).BackBufferWidth, 1024u);
  EXPECT_FLOAT_EQ(rec->State().view._41, -400.0f);
}

TEST_F(GfxDevice, ShutdownGivesEveryDeviceObjectBack) {
  StartRecording();
  ASSERT_TRUE(gfx->RestoreDevice());  // the buffers, among the calls kept
  const std::uint32_t t1 = gfx->CreateTexture(8, 8, 0);
  const std::uint32_t t2 = gfx->CreateTexture(16, 8, 0);
  ASSERT_NE(t1, kNoTexture);
  ASSERT_NE(t2, kNoTexture);
  // One release by the renderer would leave this texture with a count of 1, so the shutdown has to
  // go on releasing until nothing is left.
  gfx->GetTextureObject(t1)->AddRef();  // a reference nobody gives back
  const std::vector<MeshVertex> verts = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0},
                                         {0, 1, 0, 0, 0, 1, 0, 1}};
  ASSERT_NE(gfx->CreateMesh(verts, {{0, 1, 2, 0}}), kNoMesh);
  gfx->Render();
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  // Every object made since the start ends with a count of 0.
  std::map<const void*, std::uint64_t> left;
  // A successful creation records the new object's address as its last argument and enters it with
  // a count of 1. Each later Release overwrites that with the count it returned, so the last one
  // decides. An address used again simply starts over at 1.
  for (const d3dtest::Call& c : rec->Calls()) {
    if ((c.op == Op::CreateTexture || c.op == Op::CreateVertexBuffer ||
         c.op == Op::CreateIndexBuffer) && c.result == D3D_OK)
      left[reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c.args.back()))] = 1;
    if (c.op == Op::Release && left.count(c.object)) left[c.object] = c.args[0];
  }
  // Guards against an empty map, with which the loop below would pass without checking anything.
  EXPECT_GE(left.size(), 5u);  // three buffers, two textures, the mesh's
  for (const auto& [object, count] : left) EXPECT_EQ(count, 0u) << object;
}

}  // namespace
