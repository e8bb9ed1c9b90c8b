// The recording back end: a Direct3D object and devices that draw nothing,
// report to a Recorder and answer as the test scripted.
#include <cstdio>
#include <cstring>

#include "platform/D3D8Device.h"
#include "platform/D3D8Test.h"

namespace d3dtest {

// Answers for a Direct3D device without drawing, from settings, scripted results and a call log
// held in one Recorder. A test installs a Recorder and queues results or changes settings;
// TakeInstalledRecorder then hands it over, and CreateRecordingDirect3D builds a Direct3D object
// around it. Adapter and driver share that Recorder and read its settings at each query, so a
// later change by the test still takes effect. Scripted chooses a call's result, while Note counts
// and stores calls for the test to inspect.
const char* OpName(Op op) {
  switch (op) {
#define KES_OP_NAME(name) \
  case Op::name:          \
    return #name;
    KES_OP_NAME(Direct3DCreate8)
    KES_OP_NAME(GetAdapterCount)
    KES_OP_NAME(GetAdapterIdentifier)
    KES_OP_NAME(GetAdapterModeCount)
    KES_OP_NAME(EnumAdapterModes)
    KES_OP_NAME(GetAdapterDisplayMode)
    KES_OP_NAME(CreateDevice)
    KES_OP_NAME(TestCooperativeLevel)
    KES_OP_NAME(GetDeviceCaps)
    KES_OP_NAME(Reset)
    KES_OP_NAME(Present)
    KES_OP_NAME(CreateTexture)
    KES_OP_NAME(CreateVertexBuffer)
    KES_OP_NAME(CreateIndexBuffer)
    KES_OP_NAME(GetRenderTarget)
    KES_OP_NAME(GetDepthStencilSurface)
    KES_OP_NAME(BeginScene)
    KES_OP_NAME(EndScene)
    KES_OP_NAME(Clear)
    KES_OP_NAME(SetTransform)
    KES_OP_NAME(GetTransform)
    KES_OP_NAME(SetRenderState)
    KES_OP_NAME(GetRenderState)
    KES_OP_NAME(SetTexture)
    KES_OP_NAME(GetTextureStageState)
    KES_OP_NAME(SetTextureStageState)
    KES_OP_NAME(DrawPrimitive)
    KES_OP_NAME(DrawIndexedPrimitive)
    KES_OP_NAME(SetVertexShader)
    KES_OP_NAME(GetVertexShader)
    KES_OP_NAME(SetStreamSource)
    KES_OP_NAME(SetIndices)
    KES_OP_NAME(AddRef)
    KES_OP_NAME(Release)
    KES_OP_NAME(SetPrivateData)
    KES_OP_NAME(GetPrivateData)
    KES_OP_NAME(FreePrivateData)
    KES_OP_NAME(GetLevelDesc)
    KES_OP_NAME(LockRect)
    KES_OP_NAME(UnlockRect)
    KES_OP_NAME(Lock)
    KES_OP_NAME(Unlock)
    KES_OP_NAME(GetDesc)
#undef KES_OP_NAME
  }
  // Reached only by a value outside the enumeration: the switch has no default, so an Op added
  // without its line above ends here.
  return "?";
}

Recorder::Recorder() {
  identifier = D3DADAPTER_IDENTIFIER8{};
  std::snprintf(identifier.Driver, sizeof identifier.Driver, "recording");
  std::snprintf(identifier.Description, sizeof identifier.Description, "Recording device");
  // Each half packs two 16-bit numbers, high one first: 1 and 0 here, 0 and 1 below, which reads
  // as version 1.0.0.1.
  identifier.DriverVersion.HighPart = (1 << 16) | 0;
  identifier.DriverVersion.LowPart = (0u << 16) | 1u;
  desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  // Gives six modes grouped by format: indexes 0 to 2 are the 16-bit ones, 3 to 5 the 32-bit ones.
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    modes.push_back({640, 480, 60, f});
    modes.push_back({800, 600, 60, f});
    modes.push_back({1024, 768, 60, f});
  }
  // State() hands these out while no device is attached.
  defaults_.SetDefaults(false);
}

// Results queue behind those already waiting: Fail(op, A, 2) and then Fail(op, B) answer A, A, B.
// A count of zero or less adds nothing.
void Recorder::Fail(Op op, HRESULT result, int times) {
  for (int i = 0; i < times; ++i) once_[op].push_back(result);
}

// Replaces an earlier standing answer, but results queued by Fail for the same op are still used
// up first.
void Recorder::Answer(Op op, HRESULT result) { always_[op] = result; }

// Leaves the device condition alone: a lost device stays lost.
void Recorder::ClearAnswers() {
  once_.clear();
  always_.clear();
}

void Recorder::LoseDevice() { condition_ = Condition::Lost; }
void Recorder::MakeResettable() { condition_ = Condition::NotReset; }

// Depends on the condition alone; scripted answers are not consulted here.
HRESULT Recorder::CooperativeLevel() const {
  switch (condition_) {
    case Condition::Lost:
      return D3DERR_DEVICELOST;
    case Condition::NotReset:
      return D3DERR_DEVICENOTRESET;
    case Condition::Usable:
      break;
  }
  return D3D_OK;
}

// Takes a queued result first, then the standing answer, then D3D_OK. Asking consumes a queued
// result, so ask once per device call. With X queued once and Y standing, three calls get X, Y, Y.
HRESULT Recorder::Scripted(Op op) {
  auto once = once_.find(op);
  // A queue that has run out stays in the map, so finding the op is not enough; front() on an
  // empty deque is undefined.
  if (once != once_.end() && !once->second.empty()) {
    const HRESULT hr = once->second.front();
    once->second.pop_front();
    return hr;
  }
  auto always = always_.find(op);
  return always != always_.end() ? always->second : D3D_OK;
}

void Recorder::Note(Call&& call) {
  // Counted even when keepCalls is off, so Count can exceed the number of calls CallsOf finds.
  ++counts_[call.op];
  if (keepCalls) calls_.push_back(std::move(call));
}

// The pointers lead into calls_: a later Note may reallocate it and ClearCalls empties it, so use
// them before either.
std::vector<const Call*> Recorder::CallsOf(Op op) const {
  std::vector<const Call*> out;
  for (const Call& c : calls_)
    if (c.op == op) out.push_back(&c);
  return out;
}

const Call* Recorder::LastOf(Op op) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->op == op) return &*it;
  return nullptr;
}

std::size_t Recorder::Count(Op op) const {
  auto it = counts_.find(op);
  return it == counts_.end() ? 0 : it->second;
}

void Recorder::ClearCalls() {
  calls_.clear();
  counts_.clear();
}

// Refers to the attached device's own state, not a snapshot, so what it shows changes with the
// device. Detach must come before that state is destroyed.
const DeviceState& Recorder::State() const { return live_ ? *live_ : defaults_; }

namespace {
std::shared_ptr<Recorder> g_installed;
}

std::shared_ptr<Recorder> InstallRecorder() {
  // Replaces a recorder that is still waiting; only one can be installed at a time.
  g_installed = std::make_shared<Recorder>();
  return g_installed;
}

void UninstallRecorder() { g_installed.reset(); }

}  // namespace d3dtest

namespace d3d8impl {

namespace {

// Draws nothing; a depth buffer exists when asked for and the recorder
// allows one.
class NullDriver final : public Driver {
 public:
  explicit NullDriver(std::shared_ptr<d3dtest::Recorder> recorder)
      : recorder_(std::move(recorder)) {}

  HRESULT Start(HWND, D3DPRESENT_PARAMETERS& params) override { return Reset(params); }
  // Fills in unset fields in the caller's structure, so the caller sees the values chosen: a width
  // of 0 becomes 1024 with the default desktop mode. Start takes the same path.
  HRESULT Reset(D3DPRESENT_PARAMETERS& params) override {
    if (params.BackBufferWidth == 0) params.BackBufferWidth = recorder_->desktopMode.Width;
    if (params.BackBufferHeight == 0) params.BackBufferHeight = recorder_->desktopMode.Height;
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    // Decided anew at each reset, so a change to the recorder's depthBuffer counts from the next
    // one.
    depth_ = params.EnableAutoDepthStencil && recorder_->depthBuffer;
    return D3D_OK;
  }
  bool HasDepth() const override { return depth_; }
  DWORD MaxTextureSize() const override { return recorder_->maxTextureSize; }
  HRESULT Present() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float) override { return D3D_OK; }
  HRESULT Draw(const DrawCall&, const DeviceState&) override { return D3D_OK; }
  void TextureCreated(Texture&) override {}
  void TextureChanged(Texture&, const RECT&) override {}
  void TextureDestroyed(Texture&) override {}

 private:
  std::shared_ptr<d3dtest::Recorder> recorder_;
  bool depth_ = false;
};

class RecordingAdapter final : public Adapter {
 public:
  explicit RecordingAdapter(std::shared_ptr<d3dtest::Recorder> recorder)
      : recorder_(std::move(recorder)) {}
  HRESULT Identifier(D3DADAPTER_IDENTIFIER8& out) override {
    out = recorder_->identifier;
    return D3D_OK;
  }
  std::vector<D3DDISPLAYMODE> Modes() override { return recorder_->modes; }
  HRESULT DesktopMode(D3DDISPLAYMODE& out) override {
    out = recorder_->desktopMode;
    return D3D_OK;
  }
  std::unique_ptr<Driver> MakeDriver() override { return std::make_unique<NullDriver>(recorder_); }

 private:
  std::shared_ptr<d3dtest::Recorder> recorder_;
};

}  // namespace

// The recorder is passed twice, so both uses copy the pointer; moving it in one argument could
// leave the other null, as their evaluation order is not fixed.
IDirect3D8* CreateRecordingDirect3D(std::shared_ptr<d3dtest::Recorder> recorder) {
  return new Direct3D(std::make_shared<RecordingAdapter>(recorder), recorder);
}

// Moving out empties g_installed, so one installation serves one taker; the next call gives null
// until InstallRecorder runs again.
std::shared_ptr<d3dtest::Recorder> TakeInstalledRecorder() {
  return std::move(d3dtest::g_installed);
}

}  // namespace d3d8impl
