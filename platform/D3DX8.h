// The D3DX8 utilities the renderer uses: a few matrix builders, saving a
// texture as DDS and the indexed mesh. They work on either device back end:
// the mesh draws through the device's own calls.
#pragma once

#include "platform/D3D8.h"

constexpr float D3DX_PI = 3.141592654f;

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() : D3DMATRIX{} {}
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  float& operator()(UINT row, UINT column) { return m[row][column]; }
  float operator()(UINT row, UINT column) const { return m[row][column]; }
  D3DXMATRIX operator*(const D3DXMATRIX& other) const;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a * b, rows as vectors (a is applied first); out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Left-handed: depth near..far goes to 0..1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);

// --- Textures to files --------------------------------------------------------

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

// Only DDS is written: an uncompressed 32-bit file (the 4-byte magic, the
// 124-byte header, then the pixels B, G, R, A from the top row). The file is
// opened as every file is (platform/FileSystem.h): '\' counts as '/', and the
// letter case of existing names does not matter. Another format gives
// D3DERR_INVALIDCALL.
HRESULT D3DXSaveTextureToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DBaseTexture8* texture, const PALETTEENTRY* palette);

// --- Meshes ---------------------------------------------------------------------

// Mesh options: 16-bit indexes unless D3DXMESH_32BIT; the pool of the
// buffers follows the MANAGED / SYSTEMMEM bits (default pool otherwise).
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// Optimisation flags.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;

struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  ~ID3DXBuffer() = default;
};

// Faces are index triples; the adjacency of a mesh gives, for each face and
// each of its edges (0-1, 1-2, 2-0), the face across that edge or 0xFFFFFFFF.
struct ID3DXBaseMesh : IUnknown {
  // Draws the faces whose attribute is the one given. It sets the stream,
  // the vertex format and the indices of the device, as any draw would.
  virtual HRESULT DrawSubset(DWORD attribute) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // Null table: *count := the number of ranges (0 before an attribute sort).
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) = 0;
  // Vertices whose positions differ by at most epsilon on each axis count
  // as one. adjacency: 3 entries a face.
  virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;

 protected:
  ~ID3DXBaseMesh() = default;
};

struct ID3DXMesh : ID3DXBaseMesh {
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // ATTRSORT orders the faces by attribute (keeping their order within an
  // attribute) and builds the attribute table; VERTEXCACHE also puts the
  // vertices in the order the faces first use them. Each output may be null:
  // adjacencyOut (3 a face), faceRemap (new face -> old face), vertexRemap
  // (a buffer of new vertex -> old vertex).
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                  DWORD* faceRemap, ID3DXBuffer** vertexRemap) = 0;

 protected:
  ~ID3DXMesh() = default;
};

// Vertex formats with a position (D3DFVF_XYZ) only; every attribute starts at 0.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice8* device, ID3DXMesh** mesh);
