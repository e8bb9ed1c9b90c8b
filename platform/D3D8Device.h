// Inside the Direct3D 8 layer: the objects both back ends share (reference
// counting, private data, buffers and textures kept in memory, the device's
// states and the checks of every call) and the two seams where the back ends
// differ: the adapter (what the Direct3D object reports) and the driver (what
// a device does with a clear, a draw, a texture or a present). Nothing
// outside platform/ includes this.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/D3D8.h"
#include "platform/D3D8Test.h"

namespace d3d8impl {

using d3dtest::DeviceState;
using d3dtest::Op;

class Texture;

// Where the parts of a vertex lie, for a flexible vertex format.
struct FvfLayout {
  bool valid = false;
  bool pretransformed = false;  // x, y in pixels, z, rhw
  UINT size = 0;
  int normal = -1;
  int diffuse = -1;
  int texCoord = -1;  // the first 2D coordinate
};
FvfLayout DescribeFvf(DWORD fvf);

// Vertices a primitive count covers.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitives);

// One checked draw: every vertex it reaches lies inside the buffer.
struct DrawCall {
  D3DPRIMITIVETYPE type;
  UINT primitiveCount;
  const BYTE* vertices;  // vertex 0 of the indexes (or the first vertex drawn)
  UINT vertexCount;      // not indexed: vertices drawn
  UINT stride;
  FvfLayout layout;
  const void* indices;  // null: not indexed
  bool index32;
  UINT indexCount;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Both may fill zero sizes and an unknown format of params.
  virtual HRESULT Start(HWND window, D3DPRESENT_PARAMETERS& params) = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS& params) = 0;
  virtual bool HasDepth() const = 0;
  virtual DWORD MaxTextureSize() const = 0;
  virtual HRESULT Present() = 0;
  // flags hold only what the device has.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                        float z) = 0;
  virtual HRESULT Draw(const DrawCall& call, const DeviceState& state) = 0;
  virtual void TextureCreated(Texture& texture) = 0;
  virtual void TextureChanged(Texture& texture, const RECT& area) = 0;
  virtual void TextureDestroyed(Texture& texture) = 0;
};

// What a device and the objects it made share; it lives as long as any of
// them, so an object released after its device still finds its driver.
struct Core {
  std::unique_ptr<Driver> driver;
  std::shared_ptr<d3dtest::Recorder> recorder;
  int heldDefaultObjects = 0;  // default-pool objects with references

  HRESULT Scripted(Op op) { return recorder ? recorder->Scripted(op) : D3D_OK; }

  template <class T>
  static std::uint64_t Arg(T v) {
    if constexpr (std::is_pointer_v<T>)
      return d3dtest::Address(v);
    else
      return static_cast<std::uint64_t>(v);
  }
  template <class... A>
  void Note(Op op, const void* object, HRESULT result, A... args) {
    if (!recorder) return;
    d3dtest::Call c{};
    c.op = op;
    c.object = object;
    c.result = result;
    if constexpr (sizeof...(A) > 0) c.args = std::vector<std::uint64_t>{Arg(args)...};
    recorder->Note(std::move(c));
  }
};

// Reference counting. The public count is what AddRef and Release report;
// bindings (a texture on a stage, a buffer as the stream) keep the object
// alive without showing in it.
template <class Interface>
class Object : public Interface {
 public:
  Object(std::shared_ptr<Core> core, bool defaultPool, ULONG refs = 1)
      : core_(std::move(core)), refs_(refs), defaultPool_(defaultPool) {
    if (defaultPool_ && refs_ > 0) ++core_->heldDefaultObjects;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceOf<Interface>(this, iid, out);
  }
  ULONG AddRef() override {
    if (refs_++ == 0 && defaultPool_) ++core_->heldDefaultObjects;
    core_->Note(Op::AddRef, this, D3D_OK, refs_);
    return refs_;
  }
  ULONG Release() override {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    core_->Note(Op::Release, this, D3D_OK, left);
    if (left == 0) {
      if (defaultPool_) --core_->heldDefaultObjects;
      LastReference();
      Collect();
    }
    return left;
  }
  void Bind() { ++binds_; }
  // May delete the object.
  void Unbind() {
    if (binds_ > 0) --binds_;
    Collect();
  }
  bool Owns(const Core* core) const { return core_.get() == core; }
  ULONG References() const { return refs_; }

 protected:
  virtual ~Object() = default;
  // The public count reached 0 (bindings may keep the object a while).
  virtual void LastReference() {}
  Core& core() { return *core_; }
  std::shared_ptr<Core> core_;

 private:
  void Collect() {
    if (refs_ == 0 && binds_ == 0) delete this;
  }
  ULONG refs_;
  ULONG binds_ = 0;
  bool defaultPool_;
};

template <class Interface, D3DRESOURCETYPE kType>
class Resource : public Object<Interface> {
 public:
  using Object<Interface>::Object;

  HRESULT SetPrivateData(REFGUID tag, const void* data, DWORD size, DWORD flags) override;
  HRESULT GetPrivateData(REFGUID tag, void* data, DWORD* size) override;
  HRESULT FreePrivateData(REFGUID tag) override;
  D3DRESOURCETYPE GetType() override { return kType; }

 private:
  using Key = std::array<BYTE, sizeof(GUID)>;
  static Key KeyOf(REFGUID tag) {
    Key k;
    std::memcpy(k.data(), &tag, sizeof tag);
    return k;
  }
  std::map<Key, std::vector<BYTE>> private_;
};

class Texture final : public Resource<IDirect3DTexture8, D3DRTYPE_TEXTURE> {
 public:
  Texture(std::shared_ptr<Core> core, UINT width, UINT height, D3DFORMAT format, DWORD usage,
          D3DPOOL pool);

  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  const DWORD* pixels() const { return pixels_.data(); }
  // The back end's own name for the texture (a GL texture object).
  std::uint32_t driverName = 0;
  // The sampler settings the back end last gave that object.
  DWORD appliedAddressU = 0, appliedAddressV = 0, appliedMag = 0, appliedMin = 0;

 private:
  ~Texture() override;
  UINT width_, height_;
  D3DFORMAT format_;
  DWORD usage_;
  D3DPOOL pool_;
  std::vector<DWORD> pixels_;
  bool locked_ = false;
  bool lockReadOnly_ = false;
  RECT lockArea_{};
};

// What vertex and index buffers share: bytes kept in memory and locks that
// may nest.
template <class Interface, D3DRESOURCETYPE kType>
class Buffer : public Resource<Interface, kType> {
 public:
  Buffer(std::shared_ptr<Core> core, UINT length, DWORD usage, D3DPOOL pool);
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;

  const std::vector<BYTE>& bytes() const { return data_; }
  bool locked() const { return locks_ > 0; }

 protected:
  std::vector<BYTE> data_;
  DWORD usage_;
  D3DPOOL pool_;

 private:
  int locks_ = 0;
};

class VertexBuffer final : public Buffer<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER> {
 public:
  VertexBuffer(std::shared_ptr<Core> core, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER> {
 public:
  IndexBuffer(std::shared_ptr<Core> core, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  bool is32() const { return format_ == D3DFMT_INDEX32; }
  UINT indexSize() const { return is32() ? 4 : 2; }
  UINT count() const { return static_cast<UINT>(data_.size() / indexSize()); }
  DWORD Index(UINT i) const;
  // The largest index stored anywhere in the buffer.
  DWORD MaxIndex();

 private:
  D3DFORMAT format_;
  bool maxKnown_ = false;
  DWORD max_ = 0;
};

class Surface final : public Object<IDirect3DSurface8> {
 public:
  Surface(std::shared_ptr<Core> core, const D3DSURFACE_DESC& desc)
      : Object(std::move(core), true, 0), desc_(desc) {}
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  void SetDesc(const D3DSURFACE_DESC& desc) { desc_ = desc; }

 private:
  D3DSURFACE_DESC desc_;
};

class Device final : public Object<IDirect3DDevice8> {
 public:
  explicit Device(std::shared_ptr<Core> core);
  // The driver has started with these (resolved) parameters.
  void Started(HWND window, const D3DPRESENT_PARAMETERS& params);

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND override,
                  const void* dirtyRegion) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

 private:
  ~Device() override;
  void LastReference() override;
  void UnbindAll();
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);
  void UpdateSurfaces();
  void NoteDraw(Op op, HRESULT result, std::vector<std::uint64_t> args, const DrawCall* call,
                UINT firstVertex, UINT vertexCount, UINT startIndex);

  DeviceState state_;
  D3DPRESENT_PARAMETERS params_{};
  HWND window_ = nullptr;
  bool inScene_ = false;
  Surface* renderTarget_ = nullptr;
  Surface* depthSurface_ = nullptr;
};

// What the Direct3D object reports and which driver its devices get.
class Adapter {
 public:
  virtual ~Adapter() = default;
  virtual HRESULT Identifier(D3DADAPTER_IDENTIFIER8& out) = 0;
  virtual std::vector<D3DDISPLAYMODE> Modes() = 0;
  virtual HRESULT DesktopMode(D3DDISPLAYMODE& out) = 0;
  virtual std::unique_ptr<Driver> MakeDriver() = 0;
};

class Direct3D final : public Object<IDirect3D8> {
 public:
  Direct3D(std::shared_ptr<Adapter> adapter, std::shared_ptr<d3dtest::Recorder> recorder);

  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER8* identifier) override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

 private:
  std::shared_ptr<Adapter> adapter_;
};

// The Direct3D object of the recording back end.
IDirect3D8* CreateRecordingDirect3D(std::shared_ptr<d3dtest::Recorder> recorder);
// The recorder an InstallRecorder left for the next Direct3DCreate8 (taken).
std::shared_ptr<d3dtest::Recorder> TakeInstalledRecorder();

}  // namespace d3d8impl
