// Test hooks of the Direct3D 8 layer: the recording back end, which keeps
// every call with its arguments, answers as the test scripts it and keeps
// textures and buffers in memory; and read-backs of the GL back buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/D3D8.h"

namespace d3dtest {

enum class Op {
  Direct3DCreate8,
  GetAdapterCount,
  GetAdapterIdentifier,
  GetAdapterModeCount,
  EnumAdapterModes,
  GetAdapterDisplayMode,
  CreateDevice,
  TestCooperativeLevel,
  GetDeviceCaps,
  Reset,
  Present,
  CreateTexture,
  CreateVertexBuffer,
  CreateIndexBuffer,
  GetRenderTarget,
  GetDepthStencilSurface,
  BeginScene,
  EndScene,
  Clear,
  SetTransform,
  GetTransform,
  SetRenderState,
  GetRenderState,
  SetTexture,
  GetTextureStageState,
  SetTextureStageState,
  DrawPrimitive,
  DrawIndexedPrimitive,
  SetVertexShader,
  GetVertexShader,
  SetStreamSource,
  SetIndices,
  AddRef,
  Release,
  SetPrivateData,
  GetPrivateData,
  FreePrivateData,
  GetLevelDesc,
  LockRect,
  UnlockRect,
  Lock,    // a vertex or index buffer
  Unlock,  // a vertex or index buffer
  GetDesc,
};
const char* OpName(Op op);

// What a device holds: its states, transforms and bindings.
struct DeviceState {
  DWORD renderStates[D3DRS_TABLE_SIZE];
  DWORD stageStates[D3D_TEXTURE_STAGES][D3DTSS_TABLE_SIZE];
  D3DMATRIX world, view, projection;
  IDirect3DBaseTexture8* textures[D3D_TEXTURE_STAGES];
  IDirect3DVertexBuffer8* stream;
  UINT stride;
  DWORD fvf;
  IDirect3DIndexBuffer8* indices;
  UINT baseVertex;

  // The state of a new or reset device.
  void SetDefaults(bool depthBuffer);
};

// A draw as the device saw it.
struct DrawState {
  DeviceState state;
  // The vertices the draw covers: from base vertex + minIndex for numVertices
  // (indexed) or from startVertex (not indexed), stride bytes each.
  std::vector<BYTE> vertices;
  // The indexes drawn (indexed draws), as stored (before the base vertex).
  std::vector<DWORD> indices;
};

// One call. The arguments are in the order of the call's parameters:
// integers, flags, enumerations and pointers (as addresses) in args, floats
// (a matrix's 16 values in row order, the depth of Clear) in floats.
// Pointers that the call writes (a created object) come last in args.
// AddRef and Release: args = {count after the call}.
struct Call {
  Op op;
  const void* object;  // the interface called, null for Direct3DCreate8
  std::vector<std::uint64_t> args;
  std::vector<float> floats;
  HRESULT result;
  D3DPRESENT_PARAMETERS params;  // CreateDevice and Reset
  std::shared_ptr<const DrawState> draw;
};

template <class T>
std::uint64_t Address(const T* p) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Devices of the recorder check what the GL ones do, and one thing more: an
// indexed draw whose indexes leave minIndex .. minIndex + numVertices - 1 is
// refused with D3DERR_INVALIDCALL.
class Recorder {
 public:
  Recorder();

  // --- Scripted answers ---------------------------------------------------
  // The next `times` calls of op answer `result` and do nothing else (a null
  // object for Direct3DCreate8).
  void Fail(Op op, HRESULT result, int times = 1);
  // Every later call of op answers `result` until ClearAnswers.
  void Answer(Op op, HRESULT result);
  void ClearAnswers();
  // The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST, and
  // Present and Reset fail with it.
  void LoseDevice();
  // The device may be reset: TestCooperativeLevel answers
  // D3DERR_DEVICENOTRESET; a Reset that succeeds makes it usable again.
  void MakeResettable();
  bool IsLost() const { return condition_ != Condition::Usable; }

  // The adapter as the Direct3D object reports it.
  D3DADAPTER_IDENTIFIER8 identifier;
  D3DDISPLAYMODE desktopMode;
  std::vector<D3DDISPLAYMODE> modes;
  // Whether a device asked for a depth buffer gets one.
  bool depthBuffer = true;
  DWORD maxTextureSize = 4096;
  // Off: calls are counted but not kept (for benchmarks).
  bool keepCalls = true;
  // Off: draws keep no copy of their vertices and indexes.
  bool captureDraws = true;

  // --- What was called --------------------------------------------------------
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<const Call*> CallsOf(Op op) const;
  const Call* LastOf(Op op) const;
  std::size_t Count(Op op) const;
  void ClearCalls();

  // The state of the device made last with this recorder (defaults when it
  // is gone).
  const DeviceState& State() const;

  // --- For the device -------------------------------------------------------------
  // D3D_OK, or the scripted answer for this call.
  HRESULT Scripted(Op op);
  void Note(Call&& call);
  HRESULT CooperativeLevel() const;
  void DeviceReset() { condition_ = Condition::Usable; }
  void Attach(const DeviceState* state) { live_ = state; }
  void Detach(const DeviceState* state) {
    if (live_ == state) live_ = nullptr;
  }

 private:
  enum class Condition { Usable, Lost, NotReset };
  std::vector<Call> calls_;
  std::map<Op, std::size_t> counts_;
  std::map<Op, std::deque<HRESULT>> once_;
  std::map<Op, HRESULT> always_;
  Condition condition_ = Condition::Usable;
  const DeviceState* live_ = nullptr;
  DeviceState defaults_;
};

// The next Direct3DCreate8 gives a recording Direct3D object (and devices)
// reporting to the recorder returned; later ones give GL again.
std::shared_ptr<Recorder> InstallRecorder();
// Forgets an installed recorder that no Direct3DCreate8 has taken yet.
void UninstallRecorder();

// Pixels of the back buffer of the GL device made last, as ARGB, rows from
// the top; (x, y) is the top-left pixel of the block in back-buffer pixels.
// Read before Present: what the buffer holds after it is not defined. Empty
// when there is no GL device or the block leaves the back buffer.
std::vector<std::uint32_t> ReadBackBuffer(int x, int y, int width, int height);

// Pictures of a running program: the next frame that the GL device made last
// presents is read whole just before it is presented. TakePresentedFrame
// hands that frame over (ARGB, rows from the top, with its size) and forgets
// it; empty when no frame was presented since the request.
void CaptureNextPresent();
std::vector<std::uint32_t> TakePresentedFrame(int* width, int* height);

}  // namespace d3dtest
