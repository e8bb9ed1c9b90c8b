// The D3DX8 indexed mesh: a vertex buffer, an index buffer and one attribute
// a face, made on a device and drawn through its ordinary calls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/D3D8Device.h"
#include "platform/D3DX8.h"

namespace {

// Builds an indexed triangle mesh over one device vertex buffer and one index buffer, with the
// face attributes kept in ordinary memory. D3DXCreateMeshFVF checks the sizes, makes both buffers
// and hands them to a Mesh. Callers fill the buffers through the lock calls; OptimizeInplace then
// reorders faces and vertices and stores the attribute table that DrawSubset walks. Unlocking
// attributes after a writable lock drops that table, and drawing then works out the runs from the
// index buffer on each call. The constant marks a missing neighbour, a vertex not yet numbered and
// the start of a minimum search.
constexpr DWORD kNone = 0xFFFFFFFFu;

// Supplies the reference count for the COM-style classes here. The count starts at 1, so whoever
// creates the object already holds a reference and must not AddRef for itself.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceOf<Interface>(this, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Protected, so that an object ends through Release and not through a stray delete.
  virtual ~Counted() = default;

 private:
  ULONG refs_ = 1;
};

// Owns a copy of a byte block handed back to a caller; the pointer it gives out lasts as long as
// the buffer object does.
class Buffer final : public Counted<ID3DXBuffer> {
 public:
  explicit Buffer(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  void* GetBufferPointer() override { return bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

class Mesh final : public Counted<ID3DXMesh> {
 public:
  // Takes over the caller's references to vb and ib without an AddRef, but adds its own to the
  // device. The destructor releases all three, so the creator must not release the two buffers
  // once the mesh exists. Every face starts with attribute 0.
  Mesh(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vb, IDirect3DIndexBuffer8* ib,
       DWORD faces, DWORD vertices, DWORD options, DWORD fvf, UINT stride)
      : device_(device),
        vb_(vb),
        ib_(ib),
        faces_(faces),
        vertices_(vertices),
        options_(options),
        fvf_(fvf),
        stride_(stride),
        attributes_(faces, 0) {
    device_->AddRef();
  }

  HRESULT DrawSubset(DWORD attribute) override;
  DWORD GetNumFaces() override { return faces_; }
  DWORD GetNumVertices() override { return vertices_; }
  DWORD GetFVF() override { return fvf_; }
  DWORD GetOptions() override { return options_; }
  HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override { return vb_->Lock(0, 0, data, flags); }
  HRESULT UnlockVertexBuffer() override { return vb_->Unlock(); }
  HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override { return ib_->Lock(0, 0, data, flags); }
  HRESULT UnlockIndexBuffer() override { return ib_->Unlock(); }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) override;
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override;
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
  HRESULT UnlockAttributeBuffer() override;
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                          DWORD* faceRemap, ID3DXBuffer** vertexRemap) override;

 private:
  ~Mesh() override {
    vb_->Release();
    ib_->Release();
    device_->Release();
  }
  // The index width follows from the creation options; D3DXCreateMeshFVF picks the index format
  // from the same bit, so the two agree.
  bool Is32() const { return (options_ & D3DXMESH_32BIT) != 0; }
  // The corners of every face, read from the index buffer.
  bool ReadIndexes(std::vector<DWORD>& out);
  bool WriteIndexes(const std::vector<DWORD>& in);
  // The runs of faces of one attribute, in face order, each with the range of
  // vertices its corners reach.
  std::vector<D3DXATTRIBUTERANGE> Runs(const std::vector<DWORD>& corners) const;

  IDirect3DDevice8* device_;
  IDirect3DVertexBuffer8* vb_;
  IDirect3DIndexBuffer8* ib_;
  DWORD faces_, vertices_, options_, fvf_;
  UINT stride_;
  // One entry a face, in the order of the index buffer. Reordering faces must reorder this in
  // step.
  std::vector<DWORD> attributes_;
  // Empty means there is no valid table: DrawSubset then computes runs itself, and
  // GetAttributeTable reports a count of 0.
  std::vector<D3DXATTRIBUTERANGE> table_;
  // Remembers between lock and unlock whether the caller could have changed the attributes.
  bool attributesWritable_ = false;
};

// Widens 16-bit indexes to DWORD, so the rest of the class handles one index type. Returns false,
// with out untouched, when the buffer can't be locked.
bool Mesh::ReadIndexes(std::vector<DWORD>& out) {
  BYTE* p = nullptr;
  if (ib_->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK) return false;
  const std::size_t n = static_cast<std::size_t>(faces_) * 3;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (Is32()) {
      std::memcpy(&out[i], p + 4 * i, 4);
    } else {
      WORD w;
      std::memcpy(&w, p + 2 * i, 2);
      out[i] = w;
    }
  }
  ib_->Unlock();
  return true;
}

bool Mesh::WriteIndexes(const std::vector<DWORD>& in) {
  BYTE* p = nullptr;
  if (ib_->Lock(0, 0, &p, 0) != D3D_OK) return false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (Is32()) {
      std::memcpy(p + 4 * i, &in[i], 4);
    } else {
      // Narrowing loses nothing for renumbered corners: a mesh with 16-bit indexes has at most
      // 65536 vertices, so the highest new index is 65535. Corners kept as they were came from
      // 16-bit values.
      const WORD w = static_cast<WORD>(in[i]);
      std::memcpy(p + 2 * i, &w, 2);
    }
  }
  ib_->Unlock();
  return true;
}

// Attributes 0, 0, 1, 0 give three runs: faces 0-1, face 2 and face 3. Unsorted faces can
// therefore yield several runs with one attribute. The corners passed in must be in the same face
// order as attributes_.
std::vector<D3DXATTRIBUTERANGE> Mesh::Runs(const std::vector<DWORD>& corners) const {
  std::vector<D3DXATTRIBUTERANGE> runs;
  for (DWORD f = 0; f < faces_;) {
    D3DXATTRIBUTERANGE r{attributes_[f], f, 0, kNone, 0};
    DWORD lo = kNone, hi = 0;
    // The first test holds for the face that opened the run, so each run has at least one face and
    // lo and hi get real values. This loop also moves the outer loop's f on.
    for (; f < faces_ && attributes_[f] == r.AttribId; ++f, ++r.FaceCount)
      for (int c = 0; c < 3; ++c) {
        lo = std::min(lo, corners[3 * f + c]);
        hi = std::max(hi, corners[3 * f + c]);
      }
    r.VertexStart = lo;
    // Counts the whole span, including vertices in it that the run does not use: corners 4, 7 and
    // 5 give a start of 4 and a count of 4.
    r.VertexCount = hi - lo + 1;
    runs.push_back(r);
  }
  return runs;
}

// Binds the buffers and vertex format on each call, since other drawing may have changed them. An
// attribute that no face has draws nothing and still returns D3D_OK.
HRESULT Mesh::DrawSubset(DWORD attribute) {
  HRESULT hr = device_->SetStreamSource(0, vb_, stride_);
  // In Direct3D 8 an FVF code passed here selects the fixed-function vertex format.
  if (hr == D3D_OK) hr = device_->SetVertexShader(fvf_);
  if (hr == D3D_OK) hr = device_->SetIndices(ib_, 0);
  if (hr != D3D_OK) return hr;
  // Sorted, the table holds one run an attribute; before that, an attribute
  // may have several.
  std::vector<D3DXATTRIBUTERANGE> unsorted;
  if (table_.empty()) {
    std::vector<DWORD> corners;
    if (!ReadIndexes(corners)) return D3DERR_INVALIDCALL;
    unsorted = Runs(corners);
  }
  for (const D3DXATTRIBUTERANGE& r : table_.empty() ? unsorted : table_) {
    if (r.AttribId != attribute) continue;
    // Each face has three indexes, so a run starting at face 10 starts at index 30. The vertex
    // range tells the device which vertices the run can reach.
    hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount,
                                       r.FaceStart * 3, r.FaceCount);
    if (hr != D3D_OK) return hr;
  }
  return D3D_OK;
}

// Either pointer may be null, so a caller can ask for the count first and then pass an array with
// room for that many entries.
HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) {
  if (!table && !count) return D3DERR_INVALIDCALL;
  if (table) std::copy(table_.begin(), table_.end(), table);
  if (count) *count = static_cast<DWORD>(table_.size());
  return D3D_OK;
}

// Finds neighbours by position rather than by index, so faces still meet where vertices were
// duplicated, for instance to carry different texture coordinates. The output holds three entries
// a face, one for each edge, in corner order.
HRESULT Mesh::GenerateAdjacency(float epsilon, DWORD* adjacency) {
  if (!adjacency || epsilon < 0) return D3DERR_INVALIDCALL;
  std::vector<DWORD> corners;
  if (!ReadIndexes(corners)) return D3DERR_INVALIDCALL;
  BYTE* v = nullptr;
  if (vb_->Lock(0, 0, &v, D3DLOCK_READONLY) != D3D_OK) return D3DERR_INVALIDCALL;
  std::vector<std::array<float, 3>> pos(vertices_);
  // The position is the first three floats of each vertex; the rest of the stride is skipped.
  // Copying it out lets the vertex buffer be unlocked before the slower search.
  for (DWORD i = 0; i < vertices_; ++i)
    std::memcpy(pos[i].data(), v + static_cast<std::size_t>(i) * stride_, 12);
  vb_->Unlock();

  // Vertices closer than epsilon on every axis share one representative,
  // the first of them in x order.
  std::vector<DWORD> order(vertices_);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](DWORD a, DWORD b) {
    // Ties in x are broken by index, which makes the choice of representative repeatable.
    return pos[a][0] != pos[b][0] ? pos[a][0] < pos[b][0] : a < b;
  });
  std::vector<DWORD> rep(vertices_);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const DWORD a = order[i];
    rep[a] = a;
    for (std::size_t j = i; j-- > 0;) {
      const DWORD b = order[j];
      // The order is by x, so once one vertex is too far back in x, all earlier ones are too. This
      // saves comparing every pair.
      if (pos[a][0] - pos[b][0] > epsilon) break;
      if (std::fabs(pos[a][1] - pos[b][1]) <= epsilon &&
          std::fabs(pos[a][2] - pos[b][2]) <= epsilon) {
        // Takes the neighbour's representative, not the neighbour, so chains merge: with epsilon
        // 1, vertices at x = 0, 0.9 and 1.8 and equal y and z all share the first.
        rep[a] = rep[b];
        break;
      }
    }
  }

  // Two faces are neighbours across an edge they run along in opposite
  // directions.
  std::fill(adjacency, adjacency + 3 * static_cast<std::size_t>(faces_), kNone);
  std::map<std::pair<DWORD, DWORD>, std::vector<DWORD>> open;  // directed edge -> face*3+edge
  for (DWORD f = 0; f < faces_; ++f)
    for (DWORD e = 0; e < 3; ++e) {
      const DWORD a = corners[3 * f + e], b = corners[3 * f + (e + 1) % 3];
      // Such a corner has no entry in rep; its edge keeps kNone.
      if (a >= vertices_ || b >= vertices_) continue;
      const DWORD ra = rep[a], rb = rep[b];
      // An edge whose ends were merged has no length, so it can't join two faces.
      if (ra == rb) continue;
      auto back = open.find({rb, ra});
      // With faces (0,1,2) and (2,1,3), the first leaves edge 1->2 open as entry 1. The second
      // face's edge 2->1 finds it, so adjacency[3] becomes 1 / 3 = 0 and adjacency[1] becomes 1.
      if (back != open.end() && !back->second.empty()) {
        const DWORD other = back->second.back();
        // Taking the entry out gives each edge at most one neighbour. When more faces share an
        // edge, later ones pair among what is left or keep kNone.
        back->second.pop_back();
        adjacency[3 * f + e] = other / 3;
        adjacency[other] = f;
      } else {
        open[{ra, rb}].push_back(3 * f + e);
      }
    }
  return D3D_OK;
}

// Hands out the live array, not a copy, so writes take effect at once; the unlock only settles
// whether the table still holds.
HRESULT Mesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = attributes_.data();
  attributesWritable_ = !(flags & D3DLOCK_READONLY);
  return D3D_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() {
  // Changed attributes make the table stale until the next sort.
  if (attributesWritable_) table_.clear();
  attributesWritable_ = false;
  return D3D_OK;
}

// Works out the new face and vertex orders first, then rewrites the vertex buffer, the index
// buffer and the attributes to match. Both remaps run from new position to old. The vertex count
// does not change, even with D3DXMESHOPT_COMPACT.
HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                              DWORD* faceRemap, ID3DXBuffer** vertexRemap) {
  if (vertexRemap) *vertexRemap = nullptr;
  std::vector<DWORD> corners;
  if (!ReadIndexes(corners)) return D3DERR_INVALIDCALL;
  std::vector<DWORD> adjacency;
  // Adjacency is needed only to translate it for the caller. It must be taken before the index
  // buffer is rewritten, as GenerateAdjacency reads the old faces.
  if (adjacencyOut) {
    adjacency.resize(3 * static_cast<std::size_t>(faces_));
    if (adjacencyIn) {
      // Working from a copy lets adjacencyIn and adjacencyOut be the same array.
      std::copy(adjacencyIn, adjacencyIn + adjacency.size(), adjacency.begin());
    } else if (GenerateAdjacency(0.0f, adjacency.data()) != D3D_OK) {
      return D3DERR_INVALIDCALL;
    }
  }

  // Reordering vertices implies sorting faces, because vertices are numbered in the sorted faces'
  // order.
  const bool reorderVertices = (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT)) != 0;
  const bool sort = reorderVertices || (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_STRIPREORDER));

  // Faces: by attribute, in their old order within one.
  std::vector<DWORD> faceOrder(faces_);
  // Maps new to old. Attributes 2, 0, 2, 0 sort to faces 1, 3, 0, 2; the stable sort keeps 1
  // before 3 and 0 before 2.
  std::iota(faceOrder.begin(), faceOrder.end(), 0);
  if (sort)
    std::stable_sort(faceOrder.begin(), faceOrder.end(),
                     [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });

  // Vertices: in the order the faces first use them, the unused ones last.
  std::vector<DWORD> vertexOrder;  // new -> old
  std::vector<DWORD> newIndex(vertices_, kNone);
  if (reorderVertices) {
    for (DWORD f : faceOrder)
      for (int c = 0; c < 3; ++c) {
        const DWORD v = corners[3 * f + c];
        // The first use decides: if the first sorted face has corners 5, 2 and 7, they become 0, 1
        // and 2, and later uses find them numbered.
        if (v < vertices_ && newIndex[v] == kNone) {
          newIndex[v] = static_cast<DWORD>(vertexOrder.size());
          vertexOrder.push_back(v);
        }
      }
    for (DWORD v = 0; v < vertices_; ++v)
      if (newIndex[v] == kNone) {
        newIndex[v] = static_cast<DWORD>(vertexOrder.size());
        vertexOrder.push_back(v);
      }
  } else {
    vertexOrder.resize(vertices_);
    std::iota(vertexOrder.begin(), vertexOrder.end(), 0);
    std::iota(newIndex.begin(), newIndex.end(), 0);
  }

  // The inverse of faceOrder: for the order 1, 3, 0, 2 it holds 2, 0, 3, 1. Adjacency entries name
  // old faces and are translated through it.
  std::vector<DWORD> newFaceOf(faces_);
  for (DWORD i = 0; i < faces_; ++i) newFaceOf[faceOrder[i]] = i;
  std::vector<DWORD> newCorners(corners.size());
  std::vector<DWORD> newAttributes(faces_);
  for (DWORD i = 0; i < faces_; ++i) {
    const DWORD old = faceOrder[i];
    newAttributes[i] = attributes_[old];
    for (int c = 0; c < 3; ++c) {
      const DWORD v = corners[3 * old + c];
      // A corner beyond the vertex count has no new number and is kept as it is.
      newCorners[3 * i + c] = v < vertices_ ? newIndex[v] : v;
    }
  }

  if (reorderVertices) {
    BYTE* v = nullptr;
    if (vb_->Lock(0, 0, &v, 0) != D3D_OK) return D3DERR_INVALIDCALL;
    // The copy is needed because a slot may be overwritten before the vertex in it has been moved
    // to its new place.
    const std::vector<BYTE> old(v, v + static_cast<std::size_t>(vertices_) * stride_);
    for (DWORD i = 0; i < vertices_; ++i)
      std::memcpy(v + static_cast<std::size_t>(i) * stride_,
                  old.data() + static_cast<std::size_t>(vertexOrder[i]) * stride_, stride_);
    vb_->Unlock();
  }
  if (!WriteIndexes(newCorners)) return D3DERR_INVALIDCALL;
  // Must come before the table is built, because Runs reads attributes_ and expects it to match
  // the new corners.
  attributes_ = newAttributes;
  if (sort)
    table_ = Runs(newCorners);
  else
    table_.clear();

  if (adjacencyOut) {
    for (DWORD i = 0; i < faces_; ++i)
      for (int e = 0; e < 3; ++e) {
        // A face's three entries move with it, and the neighbour each names is renumbered. Values
        // that name no face, kNone among them, come out as kNone.
        const DWORD n = adjacency[3 * faceOrder[i] + e];
        adjacencyOut[3 * i + e] = n < faces_ ? newFaceOf[n] : kNone;
      }
  }
  if (faceRemap) std::copy(faceOrder.begin(), faceOrder.end(), faceRemap);
  if (vertexRemap) {
    // One DWORD for each vertex, giving the old index of the vertex now in that place. The caller
    // gets the buffer's first reference and must release it.
    std::vector<BYTE> bytes(vertexOrder.size() * 4);
    std::memcpy(bytes.data(), vertexOrder.data(), bytes.size());
    *vertexRemap = new Buffer(std::move(bytes));
  }
  return D3D_OK;
}

// Managed wins when both bits are set; with neither, the default pool is used.
D3DPOOL PoolOf(DWORD options, DWORD managed, DWORD systemMemory) {
  if (options & managed) return D3DPOOL_MANAGED;
  if (options & systemMemory) return D3DPOOL_SYSTEMMEM;
  return D3DPOOL_DEFAULT;
}

}  // namespace

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice8* device, ID3DXMesh** mesh) {
  if (mesh) *mesh = nullptr;
  const d3d8impl::FvfLayout layout = d3d8impl::DescribeFvf(fvf);
  const bool wide = (options & D3DXMESH_32BIT) != 0;
  // 16-bit indexes reach vertices 0 to 65535, hence the 65536 limit. The products are taken in 64
  // bits so they can't wrap, and the face limit assumes three 4-byte indexes whatever the width.
  if (!mesh || !device || numFaces == 0 || numVertices == 0 || !layout.valid ||
      layout.pretransformed || (!wide && numVertices > 65536) ||
      static_cast<std::uint64_t>(numVertices) * layout.size > 0x7FFFFFFF ||
      static_cast<std::uint64_t>(numFaces) * 12 > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  IDirect3DVertexBuffer8* vb = nullptr;
  HRESULT hr = device->CreateVertexBuffer(
      numVertices * layout.size, 0, fvf,
      PoolOf(options, D3DXMESH_VB_MANAGED, D3DXMESH_VB_SYSTEMMEM), &vb);
  if (hr != D3D_OK) return hr;
  IDirect3DIndexBuffer8* ib = nullptr;
  hr = device->CreateIndexBuffer(numFaces * 3 * (wide ? 4 : 2), 0,
                                 wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                 PoolOf(options, D3DXMESH_IB_MANAGED, D3DXMESH_IB_SYSTEMMEM), &ib);
  if (hr != D3D_OK) {
    // No mesh exists yet to own the vertex buffer, so it has to be released here.
    vb->Release();
    return hr;
  }
  *mesh = new Mesh(device, vb, ib, numFaces, numVertices, options, fvf, layout.size);
  return D3D_OK;
}
