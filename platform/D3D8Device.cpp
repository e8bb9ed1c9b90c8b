// The Direct3D 8 objects both back ends share: the checks of every call, the
// states a device holds, and buffers and textures kept in memory. What the
// pixels become is the driver's business (D3D8Gl.cpp, D3D8Recorder.cpp).
#include "platform/D3D8Device.h"

#include <algorithm>
#include <new>

namespace d3dtest {

// Puts the whole state back to its start values. The Device constructor runs this with false, then
// Started and Reset run it again once the driver can say whether there is a depth buffer. The
// bindings are overwritten here without Unbind, so a device that may have objects bound must run
// UnbindAll first or those objects keep their hold.
void DeviceState::SetDefaults(bool depthBuffer) {
  // States without a line below, such as D3DRS_FOGENABLE, D3DRS_SPECULARENABLE and D3DRS_AMBIENT,
  // take their default of 0 from this fill.
  std::memset(renderStates, 0, sizeof renderStates);
  // Depth testing starts on just where there is a buffer to test against, which is why the flag
  // has to come from the driver.
  renderStates[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  renderStates[D3DRS_ZWRITEENABLE] = TRUE;
  renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
  renderStates[D3DRS_LASTPIXEL] = TRUE;
  renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates[D3DRS_ALPHAREF] = 0;
  renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  renderStates[D3DRS_DITHERENABLE] = FALSE;
  renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
  renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  renderStates[D3DRS_LIGHTING] = TRUE;
  renderStates[D3DRS_COLORVERTEX] = TRUE;

  std::memset(stageStates, 0, sizeof stageStates);
  for (DWORD s = 0; s < D3D_TEXTURE_STAGES; ++s) {
    DWORD* st = stageStates[s];
    // Stage 0 starts as texture times the incoming colour, with alpha from the texture alone; the
    // later stages start disabled.
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the coordinate set of its own number by default, so stage 0 reads set 0.
    st[D3DTSS_TEXCOORDINDEX] = s;
    st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
  }
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  world = view = projection = identity;
  // With fvf 0, a null stream and stride 0, a draw straight after this fails its checks until
  // SetVertexShader and SetStreamSource have run.
  for (auto& t : textures) t = nullptr;
  stream = nullptr;
  stride = 0;
  fvf = 0;
  indices = nullptr;
  baseVertex = 0;
}

}  // namespace d3dtest

namespace d3d8impl {

// Walks the vertex fields in their fixed memory order, adding up byte offsets. Code 0x142 gives a
// 12-byte position, diffuse at 12, the texture coordinate at 16 and a size of 24; 0x44 gives
// diffuse at 16 and a size of 20. An early return can leave some offsets filled in, so callers
// must look at valid before they use anything else.
FvfLayout DescribeFvf(DWORD fvf) {
  FvfLayout l;
  constexpr DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                          D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK | 0xFFFF0000u;
  // Refuses bit 0 and bits 12 to 15. The high half is let through because it carries the float
  // counts of the texture coordinate sets, read further down.
  if (fvf & ~known) return l;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      offset = 12;
      break;
    case D3DFVF_XYZRHW:
      offset = 16;
      l.pretransformed = true;
      break;
    default:  // no position, or blend weights, which nothing here draws with
      return l;
  }
  if (fvf & D3DFVF_NORMAL) {
    l.normal = static_cast<int>(offset);
    offset += 12;
  }
  // Point size and specular have no offset in the layout, but their 4 bytes must still be counted
  // or the fields after them would be read from the wrong place.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    l.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field is four bits wide and could say 15. Eight sets use up the two-bit size codes
  // in bits 16 to 31; a ninth would shift by 32, which is undefined for a 32-bit value.
  if (sets > 8) return l;
  for (DWORD i = 0; i < sets; ++i) {
    // Two bits a set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static const UINT floats[4] = {2, 3, 4, 1};
    // For set 1 the code sits in bits 18 and 19: a value of 3 there means one float, so the set
    // adds 4 bytes.
    const UINT n = floats[(fvf >> (16 + 2 * i)) & 3];
    if (i == 0) {
      if (n != 2) return l;  // only 2D coordinates are drawn with
      l.texCoord = static_cast<int>(offset);
    }
    offset += 4 * n;
  }
  l.size = offset;
  l.valid = true;
  return l;
}

// How many vertices, or indices for an indexed draw, n primitives take up. Four triangles need 12
// as a list but 6 as a strip or fan, since each triangle after the first adds one vertex.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT n) {
  // Without this test, zero primitives would ask for 1 vertex as a line strip or 2 as a triangle
  // strip. The draw calls treat a count of 0 as a success that does not reach the driver.
  if (n == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST:
      return n;
    case D3DPT_LINELIST:
      return 2 * n;
    case D3DPT_LINESTRIP:
      return n + 1;
    case D3DPT_TRIANGLELIST:
      return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return n + 2;
  }
  return 0;
}

namespace {

bool IsDepthFormat(D3DFORMAT f) {
  // The switch is on the plain number because several of these depth formats have no name in
  // D3DFORMAT.
  switch (static_cast<DWORD>(f)) {
    case 70:  // D16 lockable
    case 71:  // D32
    case 73:  // D15S1
    case 75:  // D24S8
    case 77:  // D24X8
    case 79:  // D24X4S4
    case 80:  // D16
      return true;
  }
  return false;
}

// D3DFMT_UNKNOWN is refused here; CheckParams lets it through separately, and for windowed mode
// alone.
bool IsDisplayFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return true;
    default:
      return false;
  }
}

// Used by UpdateSurfaces for the Size of a surface description. The 32-bit colour formats and
// D24S8 fall to the default, so a 640 x 480 back buffer in X8R8G8B8 counts as 1,228,800 bytes.
UINT BytesPerPixel(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_D16:
      return 2;
    case D3DFMT_R8G8B8:
      return 3;
    default:
      return 4;
  }
}

// Shared by CreateDevice and Reset, so both hold presentation parameters to the same rules. It
// reads the parameters and changes nothing; filling in a missing window is left to the two
// callers.
HRESULT CheckParams(const D3DPRESENT_PARAMETERS& p) {
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  // The lowest swap effect is 1, so a structure that was merely zeroed is refused here.
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
    return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat))
    return D3DERR_INVALIDCALL;
  if (p.Windowed) {
    // A window has no rate of its own, and no interval but its default
    // (which waits for the display) or presenting at once.
    if (p.FullScreen_RefreshRateInHz != 0 ||
        (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
         p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE))
      return D3DERR_INVALIDCALL;
    if (p.BackBufferFormat != D3DFMT_UNKNOWN && !IsDisplayFormat(p.BackBufferFormat))
      return D3DERR_INVALIDCALL;
  } else {
    // Full screen has to name its size and format. In windowed mode a size of 0 and D3DFMT_UNKNOWN
    // pass these checks and go on to the driver as they are.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (!IsDisplayFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
    const UINT i = p.FullScreen_PresentationInterval;
    if (i != D3DPRESENT_INTERVAL_DEFAULT && i != D3DPRESENT_INTERVAL_IMMEDIATE &&
        (i < D3DPRESENT_INTERVAL_ONE || i > 4))
      return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Vertices of the buffer that a draw may reach at this stride.
UINT VertexLimit(const VertexBuffer& vb, UINT stride, UINT vertexSize) {
  // The last vertex needs just its own bytes, not a full stride. With 60 bytes, stride 32 and a
  // 24-byte vertex, (60 - 24) / 32 + 1 gives 2: vertex 1 covers bytes 32 to 55.
  const std::size_t size = vb.bytes().size();
  // The first test keeps the unsigned subtraction below from wrapping, the second avoids a
  // division by zero. Both give 0, which lets no vertex be drawn.
  if (size < vertexSize || stride == 0) return 0;
  return static_cast<UINT>((size - vertexSize) / stride + 1);
}

}  // namespace

// --- Private data -------------------------------------------------------------------

template <class I, D3DRESOURCETYPE T>
HRESULT Resource<I, T>::SetPrivateData(REFGUID tag, const void* data, DWORD size, DWORD flags) {
  // The pattern of most calls here: check the arguments, let Core::Scripted substitute a result,
  // do the work only while hr is still D3D_OK, then pass the call and its outcome to Note. A
  // scripted failure therefore changes no state, and calls that fail are noted too.
  HRESULT hr = D3D_OK;
  // Interface pointers are refused because the store keeps plain bytes and would hold no reference
  // for them. Null data is accepted with size 0 and stores an empty entry.
  if ((flags & D3DSPD_IUNKNOWN) || (!data && size > 0)) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = this->core().Scripted(Op::SetPrivateData);
  if (hr == D3D_OK) {
    const BYTE* b = static_cast<const BYTE*>(data);
    // The bytes are copied, so the caller's memory need not outlive the call. A second call with
    // the same tag replaces the earlier data, whatever its size.
    private_[KeyOf(tag)].assign(b, b + size);
  }
  this->core().Note(Op::SetPrivateData, this, hr, &tag, data, size, flags);
  return hr;
}

template <class I, D3DRESOURCETYPE T>
HRESULT Resource<I, T>::GetPrivateData(REFGUID tag, void* data, DWORD* size) {
  HRESULT hr = size ? D3D_OK : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = this->core().Scripted(Op::GetPrivateData);
  if (hr == D3D_OK) {
    auto it = private_.find(KeyOf(tag));
    if (it == private_.end()) {
      hr = D3DERR_NOTFOUND;
    } else {
      const DWORD stored = static_cast<DWORD>(it->second.size());
      // Null data asks for the size alone and succeeds. With 16 bytes stored and room for 8,
      // nothing is copied, the result is D3DERR_MOREDATA and *size becomes 16, so the caller can
      // retry. An unknown tag leaves *size as it was.
      if (data && *size < stored) {
        hr = D3DERR_MOREDATA;
      } else if (data && stored > 0) {
        std::memcpy(data, it->second.data(), stored);
      }
      *size = stored;
    }
  }
  this->core().Note(Op::GetPrivateData, this, hr, &tag, data, size);
  return hr;
}

template <class I, D3DRESOURCETYPE T>
HRESULT Resource<I, T>::FreePrivateData(REFGUID tag) {
  HRESULT hr = this->core().Scripted(Op::FreePrivateData);
  // erase returns the number of entries removed, so 0 means that the tag was not there.
  if (hr == D3D_OK) hr = private_.erase(KeyOf(tag)) ? D3D_OK : D3DERR_NOTFOUND;
  this->core().Note(Op::FreePrivateData, this, hr, &tag);
  return hr;
}

// The member functions of Resource are defined in this source file, so other files can link only
// to the versions instantiated here. A new kind of resource needs its own line.
template class Resource<IDirect3DTexture8, D3DRTYPE_TEXTURE>;
template class Resource<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
template class Resource<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

// --- Textures -------------------------------------------------------------------------

Texture::Texture(std::shared_ptr<Core> core, UINT width, UINT height, D3DFORMAT format,
                 DWORD usage, D3DPOOL pool)
    : Resource(std::move(core), pool == D3DPOOL_DEFAULT),
      width_(width),
      height_(height),
      format_(format),
      usage_(usage),
      pool_(pool),
      pixels_(static_cast<std::size_t>(width) * height, 0) {}

// Lets the driver drop whatever it keeps for this texture. The driver is tested first because a
// Core is made without one and CreateDevice fills it in later.
Texture::~Texture() {
  if (core_->driver) core_->driver->TextureDestroyed(*this);
}

// Describes the level rather than the texture, hence the surface type. The 4 bytes per pixel hold
// because CreateTexture accepts just the two 32-bit formats.
HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  HRESULT hr = (level != 0 || !desc) ? D3DERR_INVALIDCALL : D3D_OK;
  if (hr == D3D_OK) hr = core().Scripted(Op::GetLevelDesc);
  if (hr == D3D_OK) {
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Size = width_ * height_ * 4;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = width_;
    desc->Height = height_;
  }
  core().Note(Op::GetLevelDesc, this, hr, level, desc);
  return hr;
}

// Gives out a pointer straight into pixels_, with no copy, and remembers the area and the
// read-only flag for UnlockRect. A texture that is already locked refuses a second lock, and the
// first one stays in force.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  HRESULT hr = D3D_OK;
  RECT area{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (rect) area = *rect;
  if (level != 0 || !locked || locked_) hr = D3DERR_INVALIDCALL;
  // Empty and inverted rectangles are refused, as is any part outside the level, since the pointer
  // below is worked out from these numbers without another check.
  if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
      area.right > static_cast<LONG>(width_) || area.bottom > static_cast<LONG>(height_))
    hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::LockRect);
  if (hr == D3D_OK) {
    locked_ = true;
    lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    lockArea_ = area;
    // The pitch is that of the whole level even when a smaller rectangle is locked. In a
    // 64-pixel-wide texture, a lock at left 8, top 2 starts at pixel 2 * 64 + 8 = 136, and the
    // next row is 256 bytes on.
    locked->Pitch = static_cast<INT>(width_ * 4);
    locked->pBits =
        pixels_.data() + static_cast<std::size_t>(area.top) * width_ + static_cast<std::size_t>(area.left);
  } else if (locked) {
    // A refused lock clears the result, so a caller that ignores hr does not go on with an old
    // pointer.
    locked->Pitch = 0;
    locked->pBits = nullptr;
  }
  core().Note(Op::LockRect, this, hr, level, locked, rect, flags);
  return hr;
}

// Ends the lock and, unless it was read-only, tells the driver which rectangle may have changed.
// Writes made through the pointer outside the locked area are not reported. If Scripted supplies a
// failure, the texture stays locked and the driver hears nothing.
HRESULT Texture::UnlockRect(UINT level) {
  HRESULT hr = (level != 0 || !locked_) ? D3DERR_INVALIDCALL : D3D_OK;
  if (hr == D3D_OK) hr = core().Scripted(Op::UnlockRect);
  if (hr == D3D_OK) {
    locked_ = false;
    if (!lockReadOnly_ && core_->driver) core_->driver->TextureChanged(*this, lockArea_);
  }
  core().Note(Op::UnlockRect, this, hr, level);
  return hr;
}

// --- Buffers ----------------------------------------------------------------------------

namespace {
// Checks a byte range against the buffer and turns a size of 0 into the rest of the buffer,
// through the reference. In a 100-byte buffer, offset 40 with size 0 becomes 60 bytes; offset 100
// with size 0 is a valid empty lock.
HRESULT CheckLock(std::size_t length, UINT offset, UINT& size, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  // Must come before the subtraction below, which would wrap around for an offset past the end.
  if (offset > length) return D3DERR_INVALIDCALL;
  if (size == 0) size = static_cast<UINT>(length - offset);
  // Added in 64 bits because a 32-bit sum could wrap: offset 16 with size 0xFFFFFFF8 would come
  // out as 8 and pass.
  if (static_cast<std::uint64_t>(offset) + size > length) return D3DERR_INVALIDCALL;
  return D3D_OK;
}
}  // namespace

// The contents start as zeros. The flag handed to Resource marks a default-pool buffer, the kind
// that Reset will not run with while it is held.
template <class I, D3DRESOURCETYPE T>
Buffer<I, T>::Buffer(std::shared_ptr<Core> core, UINT length, DWORD usage, D3DPOOL pool)
    : Resource<I, T>(std::move(core), pool == D3DPOOL_DEFAULT),
      data_(length, 0),
      usage_(usage),
      pool_(pool) {}

// Gives out a pointer into data_ itself, so earlier contents remain visible even under
// D3DLOCK_DISCARD. The flags are noted but change nothing at this level.
template <class I, D3DRESOURCETYPE T>
HRESULT Buffer<I, T>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  // CheckLock may replace a size of 0; the note should show what the caller passed.
  const UINT asked = size;
  HRESULT hr = CheckLock(data_.size(), offset, size, data);
  if (hr == D3D_OK) hr = this->core().Scripted(Op::Lock);
  if (hr == D3D_OK) {
    // Locks are counted, unlike those of a texture, so a buffer may be locked again while locked
    // and needs one Unlock for each Lock.
    ++locks_;
    *data = data_.data() + offset;
  } else if (data) {
    *data = nullptr;
  }
  this->core().Note(Op::Lock, this, hr, offset, asked, data, flags);
  return hr;
}

// The count stops at 0, so a surplus Unlock cannot make a later Lock look already undone. This
// call does not ask Scripted and cannot fail.
template <class I, D3DRESOURCETYPE T>
HRESULT Buffer<I, T>::Unlock() {
  if (locks_ > 0) --locks_;
  this->core().Note(Op::Unlock, this, D3D_OK);
  return D3D_OK;
}

// As with Resource, these lines create the code that other files link to.
template class Buffer<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
template class Buffer<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

// The format given here is not checked and is simply reported by GetDesc. Draws take their vertex
// layout from the code set with SetVertexShader.
VertexBuffer::VertexBuffer(std::shared_ptr<Core> core, UINT length, DWORD usage, DWORD fvf,
                           D3DPOOL pool)
    : Buffer(std::move(core), length, usage, pool), fvf_(fvf) {}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(data_.size());
  desc->FVF = fvf_;
  core().Note(Op::GetDesc, this, D3D_OK, desc);
  return D3D_OK;
}

IndexBuffer::IndexBuffer(std::shared_ptr<Core> core, UINT length, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : Buffer(std::move(core), length, usage, pool), format_(format) {}

// Any lock that allows writing makes the cached highest index stale, so it is dropped as soon as
// the lock is given. DrawIndexedPrimitive refuses a locked buffer before it asks for MaxIndex, so
// its new scan sees the finished contents.
HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  const HRESULT hr = Buffer::Lock(offset, size, data, flags);
  if (hr == D3D_OK && !(flags & D3DLOCK_READONLY)) maxKnown_ = false;
  return hr;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(data_.size());
  core().Note(Op::GetDesc, this, D3D_OK, desc);
  return D3D_OK;
}

// Reads one index from the byte array; memcpy avoids depending on alignment or on the type of the
// storage. There is no range check: callers must keep i below count().
DWORD IndexBuffer::Index(UINT i) const {
  if (is32()) {
    DWORD v;
    std::memcpy(&v, data_.data() + 4 * static_cast<std::size_t>(i), 4);
    return v;
  }
  WORD v;
  std::memcpy(&v, data_.data() + 2 * static_cast<std::size_t>(i), 2);
  return v;
}

// The highest index in the whole buffer, not in the part a draw uses. It is found by one scan and
// kept until the next writable lock, so repeated draws from an unchanged buffer can skip looking
// at their indices. A buffer with no whole index gives 0.
DWORD IndexBuffer::MaxIndex() {
  if (!maxKnown_) {
    max_ = 0;
    const UINT n = count();
    for (UINT i = 0; i < n; ++i) max_ = std::max(max_, Index(i));
    maxKnown_ = true;
  }
  return max_;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  core().Note(Op::GetDesc, this, D3D_OK, desc);
  return D3D_OK;
}

// --- Device -------------------------------------------------------------------------------

Device::Device(std::shared_ptr<Core> core) : Object(std::move(core), false) {
  // No driver has been asked yet, so the state starts as if there were no depth buffer; Started
  // sets it again. The recorder is given the address of state_, which is why it has to be detached
  // before the device goes away.
  state_.SetDefaults(false);
  if (core_->recorder) core_->recorder->Attach(&state_);
}

// Matches the Attach in the constructor. LastReference detaches the same address as well, so the
// recorder can be asked twice.
Device::~Device() {
  if (core_->recorder) core_->recorder->Detach(&state_);
}

// Second half of construction, run by CreateDevice once the driver's Start has succeeded, since
// HasDepth is asked here. params_ must be stored before UpdateSurfaces, which reads it; window_ is
// what Reset falls back on when its parameters name no window.
void Device::Started(HWND window, const D3DPRESENT_PARAMETERS& params) {
  window_ = window;
  params_ = params;
  state_.SetDefaults(core_->driver->HasDepth());
  UpdateSurfaces();
}

// Gives up everything the device itself holds: the bound texture, stream and index objects and its
// two surfaces. The pointers are cleared so that nothing is unbound a second time.
void Device::LastReference() {
  UnbindAll();
  if (renderTarget_) renderTarget_->Unbind();
  if (depthSurface_) depthSurface_->Unbind();
  renderTarget_ = depthSurface_ = nullptr;
  if (core_->recorder) core_->recorder->Detach(&state_);
}

// Ends the device's own hold on each bound object, which is kept by Bind and Unbind apart from the
// references callers count. An object that the application has already released may go away here.
void Device::UnbindAll() {
  for (auto& t : state_.textures) {
    if (t) static_cast<Texture*>(t)->Unbind();
    t = nullptr;
  }
  if (state_.stream) static_cast<VertexBuffer*>(state_.stream)->Unbind();
  if (state_.indices) static_cast<IndexBuffer*>(state_.indices)->Unbind();
  state_.stream = nullptr;
  state_.indices = nullptr;
}

// Brings the back buffer and depth descriptions in line with params_ after a start or a reset.
// Existing Surface objects are kept and given the new description; they are created just the first
// time they are needed.
void Device::UpdateSurfaces() {
  D3DSURFACE_DESC d{};
  d.Format = params_.BackBufferFormat;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_RENDERTARGET;
  d.Pool = D3DPOOL_DEFAULT;
  d.Width = params_.BackBufferWidth;
  d.Height = params_.BackBufferHeight;
  d.Size = d.Width * d.Height * BytesPerPixel(d.Format);
  if (!renderTarget_) {
    renderTarget_ = new Surface(core_, d);
    // The device holds its surfaces through Bind, so the AddRef in GetRenderTarget and
    // GetDepthStencilSurface is the caller's own reference to give back.
    renderTarget_->Bind();
  } else {
    renderTarget_->SetDesc(d);
  }
  if (core_->driver->HasDepth()) {
    // Type, pool, width and height carry over from the back buffer description; only the fields
    // that differ are set again.
    d.Format = params_.AutoDepthStencilFormat;
    d.Usage = D3DUSAGE_DEPTHSTENCIL;
    d.Size = d.Width * d.Height * BytesPerPixel(d.Format);
    if (!depthSurface_) {
      depthSurface_ = new Surface(core_, d);
      depthSurface_->Bind();
    } else {
      depthSurface_->SetDesc(d);
    }
  } else if (depthSurface_) {
    // A reset can take the depth buffer away. With the pointer null, GetDepthStencilSurface
    // answers D3DERR_NOTFOUND.
    depthSurface_->Unbind();
    depthSurface_ = nullptr;
  }
}

// A scripted failure comes first; otherwise the recorder's own level is the answer. Without a
// recorder the result is what Scripted returned.
HRESULT Device::TestCooperativeLevel() {
  HRESULT hr = core().Scripted(Op::TestCooperativeLevel);
  if (hr == D3D_OK && core_->recorder) hr = core_->recorder->CooperativeLevel();
  core().Note(Op::TestCooperativeLevel, this, hr);
  return hr;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  HRESULT hr = caps ? core().Scripted(Op::GetDeviceCaps) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) {
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = 0;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    // Functions and factors are numbered from 1, each at bit v - 1: eight compare functions fill
    // bits 0 to 7, and the highest blend factor, 13, is bit 12, giving 0x1FFF.
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;        // every compare function
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x1FFF;  // every blend factor
    caps->TextureAddressCaps = 0x0F;                     // wrap, mirror, clamp, border
    // CreateTexture checks against the same driver limit, so a size reported here is also accepted
    // there.
    caps->MaxTextureWidth = caps->MaxTextureHeight = core_->driver->MaxTextureSize();
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = core_->driver->MaxTextureSize();
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1e10f;
    caps->FVFCaps = 8;
    // One stage is reported although states are stored for D3D_TEXTURE_STAGES of them, because
    // drawing uses stage 0 alone.
    caps->MaxTextureBlendStages = 1;
    caps->MaxSimultaneousTextures = 1;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = 0x00FFFFFF;
    caps->MaxVertexIndex = 0x00FFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 256;
  }
  core().Note(Op::GetDeviceCaps, this, hr, caps);
  return hr;
}

// All the checks come before the driver is touched, so a refused reset leaves the device as it
// was. A recorder that reports the device as lost blocks it, while D3DERR_DEVICENOTRESET does not.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  HRESULT hr = params ? CheckParams(*params) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::Reset);
  if (hr == D3D_OK && core_->recorder && core_->recorder->CooperativeLevel() == D3DERR_DEVICELOST)
    hr = D3DERR_DEVICELOST;
  // Objects of the default pool must be released by the application first. This is tested before
  // UnbindAll, so it is the caller's job to let go of them.
  if (hr == D3D_OK && core_->heldDefaultObjects > 0) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) {
    // Working on a copy leaves the caller's structure untouched if the driver fails. On success
    // the completed version, with the window filled in, is written back.
    D3DPRESENT_PARAMETERS p = *params;
    if (!p.hDeviceWindow) p.hDeviceWindow = window_;
    hr = core_->driver->Reset(p);
    if (hr == D3D_OK) {
      *params = p;
      params_ = p;
      // Must run before SetDefaults, which nulls the bindings without unbinding them.
      // UpdateSurfaces comes after params_ has been replaced because it reads the new size and
      // formats.
      UnbindAll();
      state_.SetDefaults(core_->driver->HasDepth());
      inScene_ = false;
      UpdateSurfaces();
      if (core_->recorder) core_->recorder->DeviceReset();
    }
  }
  // The record is built by hand because it carries the whole parameter structure as well as the
  // arguments. After a success it shows the completed parameters, since *params has been rewritten
  // by now.
  if (core_->recorder) {
    d3dtest::Call c{};
    c.op = Op::Reset;
    c.object = this;
    c.result = hr;
    c.args = std::vector<std::uint64_t>{Core::Arg(params)};
    if (params) c.params = *params;
    core_->recorder->Note(std::move(c));
  }
  return hr;
}

// A scripted result comes first, then the recorder's lost state, and the driver presents only if
// both allow it.
HRESULT Device::Present(const RECT* source, const RECT* dest, HWND override,
                        const void* dirtyRegion) {
  HRESULT hr = core().Scripted(Op::Present);
  if (hr == D3D_OK && core_->recorder && core_->recorder->IsLost()) hr = D3DERR_DEVICELOST;
  if (hr == D3D_OK) hr = core_->driver->Present();
  core().Note(Op::Present, this, hr, source, dest, override, dirtyRegion);
  return hr;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
  // Several checks may fail at once; all of them give the same result, so their order does not
  // matter. The output is nulled at the start so that a failed call leaves no old pointer behind.
  HRESULT hr = D3D_OK;
  if (!texture) hr = D3DERR_INVALIDCALL;
  else *texture = nullptr;
  const DWORD limit = core_->driver->MaxTextureSize();
  // Both 0 and 1 levels are accepted and both give a texture with a single level.
  if (width == 0 || height == 0 || width > limit || height > limit || levels > 1)
    hr = D3DERR_INVALIDCALL;
  // Pixel storage, the lock pitch and GetLevelDesc all count on 4 bytes per pixel; another format
  // would need changes in each of them.
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) hr = D3DERR_INVALIDCALL;
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) hr = D3DERR_INVALIDCALL;
  if (pool > D3DPOOL_SYSTEMMEM) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::CreateTexture);
  if (hr == D3D_OK) {
    Texture* t = nullptr;
    // The pixel array is allocated in the constructor and can be large: 4096 x 4096 takes 64 MB.
    // Running out of memory becomes a result code rather than an exception leaving the interface.
    try {
      t = new Texture(core_, width, height, format, usage, pool);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    if (t) {
      // The driver learns of the texture before the caller gets it, so a first lock and unlock
      // finds it already known there.
      core_->driver->TextureCreated(*t);
      *texture = t;
    }
  }
  core().Note(Op::CreateTexture, this, hr, width, height, levels, usage, format, pool,
              texture ? *texture : nullptr);
  return hr;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  HRESULT hr = D3D_OK;
  if (!buffer) hr = D3DERR_INVALIDCALL;
  else *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SYSTEMMEM) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::CreateVertexBuffer);
  if (hr == D3D_OK) {
    try {
      *buffer = new VertexBuffer(core_, length, usage, fvf, pool);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  core().Note(Op::CreateVertexBuffer, this, hr, length, usage, fvf, pool,
              buffer ? *buffer : nullptr);
  return hr;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  HRESULT hr = D3D_OK;
  if (!buffer) hr = D3DERR_INVALIDCALL;
  else *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SYSTEMMEM) hr = D3DERR_INVALIDCALL;
  // IndexBuffer::Index reads either 4 or 2 bytes, so just the two index formats are accepted.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::CreateIndexBuffer);
  if (hr == D3D_OK) {
    try {
      *buffer = new IndexBuffer(core_, length, usage, format, pool);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  core().Note(Op::CreateIndexBuffer, this, hr, length, usage, format, pool,
              buffer ? *buffer : nullptr);
  return hr;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** surface) {
  HRESULT hr = surface ? core().Scripted(Op::GetRenderTarget) : D3DERR_INVALIDCALL;
  if (surface) *surface = nullptr;
  if (hr == D3D_OK && renderTarget_) {
    // The caller gets a reference of its own and has to release it before Reset.
    renderTarget_->AddRef();
    *surface = renderTarget_;
  }
  core().Note(Op::GetRenderTarget, this, hr, surface ? *surface : nullptr);
  return hr;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** surface) {
  HRESULT hr = surface ? core().Scripted(Op::GetDepthStencilSurface) : D3DERR_INVALIDCALL;
  if (surface) *surface = nullptr;
  // Having no depth buffer is an ordinary outcome here, so the caller must test the result before
  // using the surface.
  if (hr == D3D_OK) {
    if (depthSurface_) {
      depthSurface_->AddRef();
      *surface = depthSurface_;
    } else {
      hr = D3DERR_NOTFOUND;
    }
  }
  core().Note(Op::GetDepthStencilSurface, this, hr, surface ? *surface : nullptr);
  return hr;
}

// Scenes do not nest: a second BeginScene fails until EndScene has run. Both draw calls test
// inScene_, and a successful Reset clears it, so a scene open at that moment has to be begun
// again.
HRESULT Device::BeginScene() {
  HRESULT hr = inScene_ ? D3DERR_INVALIDCALL : core().Scripted(Op::BeginScene);
  if (hr == D3D_OK) inScene_ = true;
  core().Note(Op::BeginScene, this, hr);
  return hr;
}

HRESULT Device::EndScene() {
  HRESULT hr = inScene_ ? core().Scripted(Op::EndScene) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) inScene_ = false;
  core().Note(Op::EndScene, this, hr);
  return hr;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  constexpr DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  HRESULT hr = D3D_OK;
  // At least one known flag and no unknown one must be given, and a rectangle count needs an array
  // to go with it.
  if ((flags & all) == 0 || (flags & ~all) || (count > 0 && !rects)) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::Clear);
  if (hr == D3D_OK) {
    // Cuts the request down to what can be cleared. All three flags, value 7, become 3 with a
    // depth buffer and 1 without; stencil alone leaves 0, which succeeds without calling the
    // driver.
    DWORD f = flags & D3DCLEAR_TARGET;
    if ((flags & D3DCLEAR_ZBUFFER) && core_->driver->HasDepth()) f |= D3DCLEAR_ZBUFFER;
    if (f) hr = core_->driver->Clear(count, rects, f, color, z);
  }
  if (core_->recorder) {
    d3dtest::Call c{};
    c.op = Op::Clear;
    c.object = this;
    c.result = hr;
    // The caller's own flags are noted, not the reduced ones. z goes into floats because args
    // holds integers.
    c.args = std::vector<std::uint64_t>{count, Core::Arg(rects), flags, color, stencil};
    c.floats = {z};
    core_->recorder->Note(std::move(c));
  }
  return hr;
}

// Maps a transform number to its matrix in state_. Others, such as D3DTS_TEXTURE0, give null,
// which SetTransform and GetTransform turn into D3DERR_INVALIDCALL.
D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTS_WORLD:
      return &state_.world;
    case D3DTS_VIEW:
      return &state_.view;
    case D3DTS_PROJECTION:
      return &state_.projection;
    default:
      return nullptr;
  }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state);
  HRESULT hr = (slot && matrix) ? core().Scripted(Op::SetTransform) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) *slot = *matrix;
  if (core_->recorder) {
    d3dtest::Call c{};
    c.op = Op::SetTransform;
    c.object = this;
    c.result = hr;
    c.args = std::vector<std::uint64_t>{state, Core::Arg(matrix)};
    // Copies the 16 values row by row, from _11 to _44, since m shares its memory with the named
    // fields. This happens for a refused call too, as long as there is a matrix to read.
    if (matrix) c.floats.assign(&matrix->m[0][0], &matrix->m[0][0] + 16);
    core_->recorder->Note(std::move(c));
  }
  return hr;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state);
  HRESULT hr = (slot && matrix) ? core().Scripted(Op::GetTransform) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) *matrix = *slot;
  core().Note(Op::GetTransform, this, hr, state, matrix);
  return hr;
}

// Any number below the table size is stored and the value is not checked. The driver is not told
// here; it gets the whole state with each draw.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  HRESULT hr = state < D3DRS_TABLE_SIZE ? D3D_OK : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::SetRenderState);
  if (hr == D3D_OK) state_.renderStates[state] = value;
  core().Note(Op::SetRenderState, this, hr, state, value);
  return hr;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  HRESULT hr = (state < D3DRS_TABLE_SIZE && value) ? D3D_OK : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::GetRenderState);
  if (hr == D3D_OK) *value = state_.renderStates[state];
  core().Note(Op::GetRenderState, this, hr, state, value);
  return hr;
}

// Puts a texture on a stage, or clears the stage when given null. The cast refuses objects of
// another class, and Owns refuses a texture made by a different device, whose Core is not this
// one.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Texture* t = texture ? dynamic_cast<Texture*>(texture) : nullptr;
  HRESULT hr = D3D_OK;
  if (stage >= D3D_TEXTURE_STAGES || (texture && (!t || !t->Owns(core_.get()))))
    hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::SetTexture);
  if (hr == D3D_OK) {
    // The new texture is bound before the old one is let go. If both are the same object and the
    // application has released it, the other order could destroy it in between.
    if (t) t->Bind();
    if (state_.textures[stage]) static_cast<Texture*>(state_.textures[stage])->Unbind();
    state_.textures[stage] = t;
  }
  core().Note(Op::SetTexture, this, hr, stage, texture);
  return hr;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  HRESULT hr = (stage < D3D_TEXTURE_STAGES && type < D3DTSS_TABLE_SIZE && value)
                   ? core().Scripted(Op::GetTextureStageState)
                   : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) *value = state_.stageStates[stage][type];
  core().Note(Op::GetTextureStageState, this, hr, stage, type, value);
  return hr;
}

// Kept in the table like a render state: stage and type are range-checked, the value is taken as
// given.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  HRESULT hr = (stage < D3D_TEXTURE_STAGES && type < D3DTSS_TABLE_SIZE)
                   ? core().Scripted(Op::SetTextureStageState)
                   : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) state_.stageStates[stage][type] = value;
  core().Note(Op::SetTextureStageState, this, hr, stage, type, value);
  return hr;
}

// Records a draw for the recorder and, when asked, a copy of the state, vertices and indices it
// used, so that a later change to the buffers does not alter the record. call is null for a draw
// of nothing.
void Device::NoteDraw(Op op, HRESULT result, std::vector<std::uint64_t> args, const DrawCall* call,
                      UINT firstVertex, UINT vertexCount, UINT startIndex) {
  d3dtest::Recorder* rec = core_->recorder.get();
  if (!rec) return;
  d3dtest::Call c{};
  c.op = op;
  c.object = this;
  c.result = result;
  c.args = std::move(args);
  // The copies can be large, so they are made only if the recorder both captures draws and keeps
  // its calls.
  if (rec->captureDraws && rec->keepCalls) {
    auto d = std::make_shared<d3dtest::DrawState>();
    // This copies the binding pointers without taking a hold on the objects they point to.
    d->state = state_;
    if (call && result == D3D_OK) {
      const auto* vb = static_cast<VertexBuffer*>(state_.stream);
      const std::size_t from = static_cast<std::size_t>(firstVertex) * call->stride;
      const std::size_t size = vb->bytes().size();
      if (from < size) {
        // An indexed draw declares its vertex range without having it checked against the buffer,
        // so the copy is cut at the end. With 96 bytes, stride 24 and 4 vertices from vertex 2, 96
        // bytes are wanted from offset 48 and 48 are copied.
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(vertexCount) * call->stride, size - from);
        d->vertices.assign(vb->bytes().begin() + static_cast<std::ptrdiff_t>(from),
                           vb->bytes().begin() + static_cast<std::ptrdiff_t>(from + n));
      }
      if (call->indices) {
        const auto* ib = static_cast<IndexBuffer*>(state_.indices);
        // The indices are kept as they stand in the buffer. The copied vertices begin at base +
        // minIndex, so index v belongs to copied vertex v - minIndex.
        for (UINT i = 0; i < call->indexCount; ++i) d->indices.push_back(ib->Index(startIndex + i));
      }
    }
    c.draw = std::move(d);
  }
  rec->Note(std::move(c));
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto* vb = static_cast<VertexBuffer*>(state_.stream);
  const FvfLayout layout = DescribeFvf(state_.fvf);
  const UINT count = VerticesFor(type, primitiveCount);
  HRESULT hr = D3D_OK;
  // The test for a null stream must stay ahead of vb->locked(). The stride may exceed the vertex
  // size, leaving unused bytes between vertices, but may not be smaller.
  if (!inScene_ || !vb || !layout.valid || state_.stride < layout.size || vb->locked() ||
      type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
    hr = D3DERR_INVALIDCALL;
  // Summed in 64 bits so that a huge startVertex cannot wrap into range. With a limit of 4, a
  // triangle from vertex 1 reaches 1 + 3 = 4 and passes; from vertex 2 it fails.
  if (hr == D3D_OK && count > 0 &&
      static_cast<std::uint64_t>(startVertex) + count > VertexLimit(*vb, state_.stride, layout.size))
    hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::DrawPrimitive);
  DrawCall call{};
  if (hr == D3D_OK && count > 0) {
    call.type = type;
    call.primitiveCount = primitiveCount;
    // The driver reads straight from the buffer's own memory, starting at the first vertex drawn.
    // The base index from SetIndices plays no part in this call.
    call.vertices = vb->bytes().data() + static_cast<std::size_t>(startVertex) * state_.stride;
    call.vertexCount = count;
    call.stride = state_.stride;
    call.layout = layout;
    hr = core_->driver->Draw(call, state_);
  }
  // Tested here as well as in NoteDraw, so that the argument list is not built when nobody
  // records.
  if (core_->recorder)
    NoteDraw(Op::DrawPrimitive, hr, {type, startVertex, primitiveCount}, count > 0 ? &call : nullptr,
             startVertex, count, 0);
  return hr;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
  auto* vb = static_cast<VertexBuffer*>(state_.stream);
  auto* ib = static_cast<IndexBuffer*>(state_.indices);
  const FvfLayout layout = DescribeFvf(state_.fvf);
  const UINT count = VerticesFor(type, primitiveCount);
  const UINT base = state_.baseVertex;
  HRESULT hr = D3D_OK;
  if (!inScene_ || !vb || !ib || !layout.valid || state_.stride < layout.size || vb->locked() ||
      ib->locked() || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
    hr = D3DERR_INVALIDCALL;
  // Decides whether the indices must be read one by one. With limit 100 and base 40, a highest
  // index of 59 in the whole buffer reaches vertex 99, so any range is fine and the loop is
  // skipped. A highest of 60 proves nothing about this draw, which may not use it, so the loop
  // looks.
  if (hr == D3D_OK && count > 0) {
    const UINT limit = VertexLimit(*vb, state_.stride, layout.size);
    // The index range has to be checked first, because Index reads the buffer without a check of
    // its own.
    if (static_cast<std::uint64_t>(startIndex) + count > ib->count() || base > limit) {
      hr = D3DERR_INVALIDCALL;
    } else if (static_cast<std::uint64_t>(base) + ib->MaxIndex() >= limit || core_->recorder) {
      // Look at the indexes drawn: each must reach a vertex of the buffer,
      // and the recorder also holds them to the range the caller declared.
      for (UINT i = 0; i < count && hr == D3D_OK; ++i) {
        const DWORD v = ib->Index(startIndex + i);
        if (static_cast<std::uint64_t>(base) + v >= limit) hr = D3DERR_INVALIDCALL;
        // v < minIndex is tested first, so the unsigned subtraction cannot wrap. With minIndex 4
        // and numVertices 3, indices 4, 5 and 6 pass.
        if (core_->recorder && (v < minIndex || v - minIndex >= numVertices))
          hr = D3DERR_INVALIDCALL;
      }
    }
  }
  if (hr == D3D_OK) hr = core().Scripted(Op::DrawIndexedPrimitive);
  DrawCall call{};
  if (hr == D3D_OK && count > 0) {
    call.type = type;
    call.primitiveCount = primitiveCount;
    // The base is applied by moving the vertex pointer, so the driver uses the indices unchanged
    // and must not add it again. vertexCount stays 0 for indexed draws.
    call.vertices = vb->bytes().data() + static_cast<std::size_t>(base) * state_.stride;
    call.stride = state_.stride;
    call.layout = layout;
    call.indices = ib->bytes().data() + static_cast<std::size_t>(startIndex) * ib->indexSize();
    call.index32 = ib->is32();
    call.indexCount = count;
    hr = core_->driver->Draw(call, state_);
  }
  if (core_->recorder)
    NoteDraw(Op::DrawIndexedPrimitive, hr, {type, minIndex, numVertices, startIndex, primitiveCount},
             count > 0 ? &call : nullptr, base + minIndex, numVertices, startIndex);
  return hr;
}

// Only codes that DescribeFvf can lay out are stored. The draws still test the layout, because the
// default code of 0 has no position and is not valid.
HRESULT Device::SetVertexShader(DWORD fvf) {
  HRESULT hr = DescribeFvf(fvf).valid ? core().Scripted(Op::SetVertexShader) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) state_.fvf = fvf;
  core().Note(Op::SetVertexShader, this, hr, fvf);
  return hr;
}

HRESULT Device::GetVertexShader(DWORD* fvf) {
  HRESULT hr = fvf ? core().Scripted(Op::GetVertexShader) : D3DERR_INVALIDCALL;
  if (hr == D3D_OK) *fvf = state_.fvf;
  core().Note(Op::GetVertexShader, this, hr, fvf);
  return hr;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  VertexBuffer* vb = buffer ? dynamic_cast<VertexBuffer*>(buffer) : nullptr;
  HRESULT hr = D3D_OK;
  // There is one stream, number 0. The stride is not checked here since the vertex format may be
  // set later; the draws compare the two.
  if (stream != 0 || (buffer && (!vb || !vb->Owns(core_.get())))) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::SetStreamSource);
  if (hr == D3D_OK) {
    // Bound before the old one is released, as in SetTexture, so that setting the same buffer
    // again cannot destroy it.
    if (vb) vb->Bind();
    if (state_.stream) static_cast<VertexBuffer*>(state_.stream)->Unbind();
    state_.stream = vb;
    state_.stride = stride;
  }
  core().Note(Op::SetStreamSource, this, hr, stream, buffer, stride);
  return hr;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  IndexBuffer* ib = buffer ? dynamic_cast<IndexBuffer*>(buffer) : nullptr;
  HRESULT hr = D3D_OK;
  if (buffer && (!ib || !ib->Owns(core_.get()))) hr = D3DERR_INVALIDCALL;
  if (hr == D3D_OK) hr = core().Scripted(Op::SetIndices);
  if (hr == D3D_OK) {
    // The same order as in SetTexture, for the same reason. The base index is stored with the
    // buffer and takes effect in DrawIndexedPrimitive.
    if (ib) ib->Bind();
    if (state_.indices) static_cast<IndexBuffer*>(state_.indices)->Unbind();
    state_.indices = ib;
    state_.baseVertex = baseVertexIndex;
  }
  core().Note(Op::SetIndices, this, hr, buffer, baseVertexIndex);
  return hr;
}

// --- Direct3D object -----------------------------------------------------------------------

namespace {
// Makes a new Core that shares the recorder but has no driver yet. The Direct3D object and each
// device get their own, which is what lets Owns tell the objects of one device from those of
// another.
std::shared_ptr<Core> ObjectCore(std::shared_ptr<d3dtest::Recorder> recorder) {
  auto core = std::make_shared<Core>();
  core->recorder = std::move(recorder);
  return core;
}
}  // namespace

Direct3D::Direct3D(std::shared_ptr<Adapter> adapter, std::shared_ptr<d3dtest::Recorder> recorder)
    : Object(ObjectCore(std::move(recorder)), false), adapter_(std::move(adapter)) {}

UINT Direct3D::GetAdapterCount() {
  core().Note(Op::GetAdapterCount, this, D3D_OK);
  return 1;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) {
  HRESULT hr = (adapter != 0 || !identifier) ? D3DERR_INVALIDCALL
                                              : core().Scripted(Op::GetAdapterIdentifier);
  if (hr == D3D_OK) {
    *identifier = D3DADAPTER_IDENTIFIER8{};
    // The record is zeroed just before this, so fields the adapter does not fill in read as 0. A
    // refused call leaves the caller's record alone.
    hr = adapter_->Identifier(*identifier);
  }
  core().Note(Op::GetAdapterIdentifier, this, hr, adapter, flags, identifier);
  return hr;
}

// Other adapter numbers have no modes; that is a count of 0, not an error.
UINT Direct3D::GetAdapterModeCount(UINT adapter) {
  const UINT n = adapter == 0 ? static_cast<UINT>(adapter_->Modes().size()) : 0;
  core().Note(Op::GetAdapterModeCount, this, D3D_OK, adapter, n);
  return n;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  HRESULT hr = (adapter != 0 || !displayMode) ? D3DERR_INVALIDCALL
                                               : core().Scripted(Op::EnumAdapterModes);
  if (hr == D3D_OK) {
    // The list is fetched anew on each call, so the index is checked against this list and not
    // against an earlier GetAdapterModeCount.
    const std::vector<D3DDISPLAYMODE> modes = adapter_->Modes();
    if (mode < modes.size())
      *displayMode = modes[mode];
    else
      hr = D3DERR_INVALIDCALL;
  }
  core().Note(Op::EnumAdapterModes, this, hr, adapter, mode, displayMode);
  return hr;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  HRESULT hr = (adapter != 0 || !displayMode) ? D3DERR_INVALIDCALL
                                               : core().Scripted(Op::GetAdapterDisplayMode);
  if (hr == D3D_OK) hr = adapter_->DesktopMode(*displayMode);
  core().Note(Op::GetAdapterDisplayMode, this, hr, adapter, displayMode);
  return hr;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  constexpr DWORD processing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                               D3DCREATE_HARDWARE_VERTEXPROCESSING |
                               D3DCREATE_MIXED_VERTEXPROCESSING;
  // Masking first lets other behaviour flags through unexamined. Two processing flags together,
  // such as 0x20 and 0x40, make 0x60, which equals none of the three and is refused below.
  const DWORD p = behaviour & processing;
  HRESULT hr = D3D_OK;
  if (device) *device = nullptr;
  if (adapter != 0 || !params || !device || (p != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
                                             p != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                                             p != D3DCREATE_MIXED_VERTEXPROCESSING))
    hr = D3DERR_INVALIDCALL;
  // The arguments are checked before the device type, so a bad call reports D3DERR_INVALIDCALL
  // even if it also asks for a type that is not offered.
  if (hr == D3D_OK && type != D3DDEVTYPE_HAL) hr = D3DERR_NOTAVAILABLE;
  if (hr == D3D_OK) hr = CheckParams(*params);
  D3DPRESENT_PARAMETERS pp{};
  if (hr == D3D_OK) {
    // A copy again, so the caller's parameters change only on success. The focus window stands in
    // for a missing device window, and without either there is nothing to draw to.
    pp = *params;
    if (!pp.hDeviceWindow) pp.hDeviceWindow = focusWindow;
    if (!pp.hDeviceWindow) hr = D3DERR_INVALIDCALL;
  }
  if (hr == D3D_OK) hr = core().Scripted(Op::CreateDevice);
  if (hr == D3D_OK) {
    // The device gets its own Core and driver but reports to the same recorder as this object.
    auto dc = ObjectCore(core_->recorder);
    dc->driver = adapter_->MakeDriver();
    // The driver starts before the Device is made, so a failure leaves no half-made device: dc,
    // local to this block, drops the Core and its driver. Started comes next because it asks the
    // driver about depth.
    hr = dc->driver->Start(pp.hDeviceWindow, pp);
    if (hr == D3D_OK) {
      Device* d = new Device(dc);
      d->Started(pp.hDeviceWindow, pp);
      *params = pp;
      *device = d;
    }
  }
  if (core_->recorder) {
    d3dtest::Call c{};
    c.op = Op::CreateDevice;
    c.object = this;
    c.result = hr;
    // The device pointer is noted as null for a failed call, because it was cleared at the top.
    // After a success, the parameters copied below are the completed ones.
    c.args = std::vector<std::uint64_t>{adapter, type, Core::Arg(focusWindow), behaviour, Core::Arg(params),
              Core::Arg(device ? *device : nullptr)};
    if (params) c.params = *params;
    core_->recorder->Note(std::move(c));
  }
  return hr;
}

}  // namespace d3d8impl
