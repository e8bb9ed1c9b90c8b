// The D3DX8 utilities: the matrices the renderer builds, saving a texture as
// DDS, and the mesh (on the recording back end, so its draws can be seen).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/HandleTable.h"
#include "tests/platform/D3DFixture.h"
#include "tests/support/TestEnv.h"

using d3dfix::DeviceFixture;
using d3dtest::Op;

namespace {

// A point through rows-as-vectors matrices, then the viewport: Direct3D
// screen coordinates.
void ToScreen(const D3DXMATRIX& m, float x, float y, float z, float w, float h, float& sx,
              float& sy, float& sz) {
  // A fourth component of 1 makes the matrix's translation row count.
  float v[4] = {x, y, z, 1};
  float r[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) r[j] += v[i] * m.m[i][j];
  // Dividing by r[3] brings x to -1..1, which is then spread over 0..w. Screen y grows downwards,
  // so the next line subtracts: y = 1 lands on row 0.
  sx = (r[0] / r[3] + 1) / 2 * w;
  sy = (1 - r[1] / r[3]) / 2 * h;
  sz = r[2] / r[3];
}

// Reads a little-endian number; at + 3 must lie inside the string. Each byte goes through unsigned
// char first, since a plain char of 0x80 or more could be negative and fill the upper bits with
// ones.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

}  // namespace

TEST(D3DX, MatrixBuilders) {
  D3DXMATRIX o;
  // Depth 1 maps to 0 and depth 2500 to 1: 1/2499 - 1/2499 = 0, and 2500/2499 - 1/2499 = 1.
  D3DXMatrixOrthoLH(&o, 800, 600, 1, 2500);
  EXPECT_FLOAT_EQ(o._11, 2.0f / 800);
  EXPECT_FLOAT_EQ(o._22, 2.0f / 600);
  EXPECT_FLOAT_EQ(o._33, 1.0f / 2499);
  EXPECT_FLOAT_EQ(o._43, -1.0f / 2499);
  EXPECT_FLOAT_EQ(o._44, 1.0f);
  EXPECT_FLOAT_EQ(o._34, 0.0f);

  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 4, 4.0f / 3, 1, 2500);
  // The scale comes from half the angle, hence pi/8 for a field of view of pi/4. The width is
  // divided by the 4:3 aspect, which gives the factor 3/4 below.
  const float ys = 1.0f / std::tan(D3DX_PI / 8);
  EXPECT_FLOAT_EQ(p._22, ys);
  EXPECT_FLOAT_EQ(p._11, ys * 3 / 4);
  EXPECT_FLOAT_EQ(p._33, 2500.0f / 2499);
  EXPECT_FLOAT_EQ(p._34, 1.0f);
  EXPECT_FLOAT_EQ(p._43, -2500.0f / 2499);
  EXPECT_FLOAT_EQ(p._44, 0.0f);

  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, D3DX_PI / 2);
  // (0, 1, 0) turns to (0, 0, 1).
  EXPECT_NEAR(r._21, 0.0f, 1e-6);
  EXPECT_NEAR(r._22, 0.0f, 1e-6);
  EXPECT_NEAR(r._23, 1.0f, 1e-6);
  EXPECT_NEAR(r._32, -1.0f, 1e-6);

  // D3DXMatrixIdentity returns the pointer it was given, so it can be used inside the expression.
  // i is declared first and exists by the time prod is built.
  D3DXMATRIX i, prod = o * *D3DXMatrixIdentity(&i);
  EXPECT_EQ(std::memcmp(&prod, &o, sizeof o), 0);
  D3DXMatrixMultiply(&prod, &r, &r);  // a half turn
  EXPECT_NEAR(prod._22, -1.0f, 1e-6);
  EXPECT_NEAR(prod._33, -1.0f, 1e-6);
}

TEST(D3DX, RestoreTransformsPutPixelsWhereTheyAre) {
  // The renderer's restore at 1024 x 768: the view's translation row is
  // (-512, 384, 300 / tan(pi/8)).
  const float w = 1024, h = 768;
  D3DXMATRIX view, ortho;
  // A half turn about x changes the sign of y and z, so downward screen y becomes upward view y.
  // The translation is written in afterwards, because the builder sets all sixteen values.
  D3DXMatrixRotationX(&view, -D3DX_PI);
  view._41 = -w / 2;
  view._42 = h / 2;
  view._43 = 300.0f / std::tan(D3DX_PI / 8);
  EXPECT_NEAR(view._43, 724.264f, 0.001f);
  D3DXMatrixOrthoLH(&ortho, w, h, 1, 2500);
  // Vectors are rows, so the view stands on the left and is applied first. Point (0, 0) becomes
  // (-512, 384) in the view, then (-1, 1) after the projection, which is the top left pixel.
  const D3DXMATRIX m = view * ortho;
  const float points[][2] = {{0, 0}, {w, h}, {1, 1}, {512, 384}, {10.5f, 700.25f}};
  for (auto& pt : points) {
    float sx, sy, sz;
    ToScreen(m, pt[0], pt[1], 0.5f, w, h, sx, sy, sz);
    EXPECT_NEAR(sx, pt[0], 1e-3) << pt[0] << "," << pt[1];
    EXPECT_NEAR(sy, pt[1], 1e-3) << pt[0] << "," << pt[1];
    // The depth stays strictly between the planes: about (724.26 - 0.5 - 1) / 2499 = 0.29.
    EXPECT_GT(sz, 0.0f);
    EXPECT_LT(sz, 1.0f);
  }
}

TEST(D3DX, SavedTextureIsAnUncompressedDds) {
  DeviceFixture f;
  ASSERT_TRUE(f.OpenRecorder(64, 64));
  IDirect3DTexture8* t = f.MakeTexture(3, 2, {0x11223344, 0x55667788, 0x99AABBCC, 0xFF000000,
                                               0x00FFFFFF, 0x80402010});
  ASSERT_NE(t, nullptr);
  const std::string dir = testenv::MakeTempDir("dds");
  // A backslash stands for a slash.
  const std::string asked = dir + "\\shot.dds";
  ASSERT_EQ(D3DXSaveTextureToFileA(asked.c_str(), D3DXIFF_DDS, t, nullptr), D3D_OK);
  const std::string b = testenv::ReadFile(dir + "/shot.dds");
  // 4 bytes of magic, 124 of header, then 3 x 2 pixels of 4 bytes with no padding.
  ASSERT_EQ(b.size(), 128u + 3 * 2 * 4);
  EXPECT_EQ(b.substr(0, 4), "DDS ");
  // Offsets are written as 4 + n, with n counted from the start of the header after the magic.
  EXPECT_EQ(U32(b, 4), 124u);        // header size
  EXPECT_EQ(U32(b, 4 + 8), 2u);      // height
  EXPECT_EQ(U32(b, 4 + 12), 3u);     // width
  // One row is 3 pixels * 4 bytes.
  EXPECT_EQ(U32(b, 4 + 16), 12u);    // pitch
  EXPECT_EQ(U32(b, 4 + 72), 32u);    // pixel format size
  EXPECT_EQ(U32(b, 4 + 84), 32u);    // bits a pixel
  EXPECT_EQ(U32(b, 4 + 88), 0x00FF0000u);
  EXPECT_EQ(U32(b, 4 + 100), 0xFF000000u);
  EXPECT_EQ(U32(b, 128), 0x11223344u);  // row 0 first, B G R A bytes
  EXPECT_EQ(static_cast<unsigned char>(b[128]), 0x44);
  // The last of the six pixels, so the rows were written to the end and in order.
  EXPECT_EQ(U32(b, 128 + 5 * 4), 0x80402010u);
  // The texture is still usable (the lock was given back).
  D3DLOCKED_RECT r{};
  EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
  t->UnlockRect(0);

  EXPECT_EQ(D3DXSaveTextureToFileA((dir + "/x.png").c_str(), D3DXIFF_PNG, t, nullptr),
            D3DERR_INVALIDCALL);
  // The directory does not exist, and saving does not create it; the failure to open the file
  // comes back as an invalid call.
  EXPECT_EQ(D3DXSaveTextureToFileA((dir + "/missing/x.dds").c_str(), D3DXIFF_DDS, t, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSaveTextureToFileA(nullptr, D3DXIFF_DDS, t, nullptr), D3DERR_INVALIDCALL);
  t->Release();
}

namespace {

// Two quads side by side (four triangles) sharing the middle edge; vertex 2
// and 4 lie at the same place without being one vertex.
class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.OpenRecorder(64, 64));
    // Four faces, seven vertices. Without the 32-bit flag the indexes are WORDs, which the copies
    // below depend on.
    ASSERT_EQ(D3DXCreateMeshFVF(4, 7, D3DXMESH_MANAGED, kFvf, f.device, &mesh), D3D_OK);
    BYTE* v = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &v), D3D_OK);
    const float xy[7][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 7; ++i) {
      // Eight floats make the 32-byte vertex: position, normal, then u and v. u carries the
      // vertex's own number, so a vertex can still be recognised after it has been moved.
      const float vertex[8] = {xy[i][0], xy[i][1], 0, 0, 0, 1, static_cast<float>(i), 0};
      std::memcpy(v + 32 * i, vertex, 32);
    }
    mesh->UnlockVertexBuffer();
    BYTE* ix = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(0, &ix), D3D_OK);
    const WORD faces[12] = {0, 1, 2, 0, 2, 3, 1, 5, 6, 1, 6, 4};
    std::memcpy(ix, faces, sizeof faces);
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &a), D3D_OK);
    // Deliberately out of order: attribute 1 belongs to faces 0 and 2, with another attribute
    // between them.
    const DWORD attributes[4] = {1, 0, 1, 2};
    std::memcpy(a, attributes, sizeof attributes);
    mesh->UnlockAttributeBuffer();
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, and then there may be no mesh. A count of 0
    // shows that the test left no extra reference, and the mesh goes before the fixture's device
    // does.
    if (mesh) {
      EXPECT_EQ(mesh->Release(), 0u);
    }
  }
  std::vector<WORD> Faces() {
    BYTE* ix = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &ix), D3D_OK);
    std::vector<WORD> out(12);
    std::memcpy(out.data(), ix, 24);
    mesh->UnlockIndexBuffer();
    return out;
  }
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  DeviceFixture f;
  ID3DXMesh* mesh = nullptr;
};

}  // namespace

TEST_F(MeshTest, AdjacencyJoinsFacesAcrossSharedEdges) {
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  EXPECT_EQ(mesh->GetNumVertices(), 7u);
  EXPECT_EQ(mesh->GetFVF(), kFvf);
  // Three entries a face: adj[3 * face + edge] is the neighbour across that edge, where edge 0
  // joins the face's first two corners.
  DWORD adj[12];
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adj), D3D_OK);
  const DWORD n = 0xFFFFFFFF;
  // Face 0 (0 1 2) meets face 1 across 2-0 and face 3 (1 6 4) across 1-2,
  // since 4 stands where 2 does.
  EXPECT_EQ(std::vector<DWORD>(adj, adj + 12),
            (std::vector<DWORD>{n, 3, 1, 0, n, n, n, n, 3, 2, n, 0}));
  // Close but not equal positions join only within epsilon.
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(0, &v);
  const float moved[2] = {1.001f, 1.0f};
  // Eight bytes overwrite only x and y of vertex 4, moving it 0.001 away from vertex 2. That
  // breaks the join at epsilon 0 and restores it at 0.01.
  std::memcpy(v + 32 * 4, moved, 8);
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adj), D3D_OK);
  EXPECT_EQ(adj[1], n);
  ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adj), D3D_OK);
  EXPECT_EQ(adj[1], 3u);
  EXPECT_EQ(mesh->GenerateAdjacency(0.0f, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(MeshTest, OptimizingSortsFacesByAttributeAndBuildsTheTable) {
  // Starts at 9 so that the 0 is seen to be written: an unsorted mesh has no attribute table.
  DWORD count = 9;
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, 0u);
  DWORD adj[12], adjOut[12], faceRemap[4];
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adj), D3D_OK);
  ID3DXBuffer* vertexRemap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, adj, adjOut,
                                  faceRemap, &vertexRemap),
            D3D_OK);
  // Faces: attribute 0 (old 1), then 1 (old 0 and 2), then 2 (old 3).
  EXPECT_EQ(std::vector<DWORD>(faceRemap, faceRemap + 4), (std::vector<DWORD>{1, 0, 2, 3}));
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a);
  EXPECT_EQ(std::vector<DWORD>(a, a + 4), (std::vector<DWORD>{0, 1, 1, 2}));
  mesh->UnlockAttributeBuffer();
  // Vertices in the order the faces first use them: 0 2 3 1 5 6 4.
  ASSERT_NE(vertexRemap, nullptr);
  ASSERT_EQ(vertexRemap->GetBufferSize(), 7u * 4);
  const auto* vr = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  EXPECT_EQ(std::vector<DWORD>(vr, vr + 7), (std::vector<DWORD>{0, 2, 3, 1, 5, 6, 4}));
  vertexRemap->Release();
  // The old corners in new numbers: old face 1, 0 2 3, becomes 0 1 2, and old face 0, 0 1 2,
  // becomes 0 3 1.
  EXPECT_EQ(Faces(), (std::vector<WORD>{0, 1, 2, 0, 3, 1, 3, 4, 5, 3, 5, 6}));
  // Each vertex still carries its own data (u held the old number).
  BYTE* v = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
  float u = 0;
  // New vertex 3 was vertex 1; u lies 24 bytes in, after position and normal.
  std::memcpy(&u, v + 32 * 3 + 24, 4);
  EXPECT_EQ(u, 1.0f);
  mesh->UnlockVertexBuffer();
  // The adjacency follows the faces: the old face 0 (now 1) still meets the
  // old face 1 (now 0) and the old face 3 (now 3).
  EXPECT_EQ(adjOut[3 * 1 + 2], 0u);
  EXPECT_EQ(adjOut[3 * 1 + 1], 3u);

  D3DXATTRIBUTERANGE table[3];
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
  // Checked before the table is fetched, since the array has room for just three entries.
  ASSERT_EQ(count, 3u);
  ASSERT_EQ(mesh->GetAttributeTable(table, nullptr), D3D_OK);
  EXPECT_EQ(table[1].AttribId, 1u);
  EXPECT_EQ(table[1].FaceStart, 1u);
  EXPECT_EQ(table[1].FaceCount, 2u);
  EXPECT_EQ(table[1].VertexStart, 0u);
  // Faces 1 and 2 use vertices 0 3 1 and 3 4 5, so the range is 0 to 5.
  EXPECT_EQ(table[1].VertexCount, 6u);

  // Drawing a subset sets the mesh's stream, format and indices, then draws
  // its faces only.
  f.recorder->ClearCalls();
  ASSERT_EQ(f.device->BeginScene(), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  EXPECT_EQ(mesh->DrawSubset(7), D3D_OK);  // no such attribute: nothing
  f.device->EndScene();
  auto draws = f.recorder->CallsOf(Op::DrawIndexedPrimitive);
  ASSERT_EQ(draws.size(), 1u);
  // The first index is face 1 * 3 = 3, and the vertex range is the one from the table.
  EXPECT_EQ(draws[0]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 0, 6, 3, 2}));
  EXPECT_EQ(draws[0]->draw->state.fvf, kFvf);
  EXPECT_EQ(draws[0]->draw->state.stride, 32u);
}

TEST_F(MeshTest, UnsortedSubsetsDrawEachRunOfTheirFaces) {
  ASSERT_EQ(f.device->BeginScene(), D3D_OK);
  f.recorder->ClearCalls();
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  f.device->EndScene();
  auto draws = f.recorder->CallsOf(Op::DrawIndexedPrimitive);
  // Faces 0 and 2 carry attribute 1 but do not touch, so each needs its own draw. Face 2, 1 5 6,
  // gives lowest vertex 1, a span of 6 and first index 2 * 3 = 6.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 0, 3, 0, 1}));
  EXPECT_EQ(draws[1]->args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, 1, 6, 6, 1}));
}

TEST(D3DXMeshCreate, RefusesWhatItCannotHold) {
  DeviceFixture f;
  ASSERT_TRUE(f.OpenRecorder(64, 64));
  ID3DXMesh* m = nullptr;
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  EXPECT_EQ(D3DXCreateMeshFVF(0, 3, D3DXMESH_MANAGED, fvf, f.device, &m), D3DERR_INVALIDCALL);
  // 70000 vertices are more than 16-bit indexes can reach, and the 32-bit flag is not given.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_MANAGED, fvf, f.device, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZRHW, f.device, &m),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, fvf, nullptr, &m), D3DERR_INVALIDCALL);
  // The arguments are valid this time. The failure of the index buffer inside the mesh comes out
  // unchanged, and m stays null.
  f.recorder->Fail(Op::CreateIndexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, fvf, f.device, &m), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(m, nullptr);
  // The managed mesh does not stand in the way of a reset.
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED | D3DXMESH_32BIT, fvf, f.device, &m), D3D_OK);
  EXPECT_EQ(f.recorder->LastOf(Op::CreateIndexBuffer)->args[2],
            static_cast<std::uint64_t>(D3DFMT_INDEX32));
  // Removes the fixture's default-pool buffers, so the mesh is the only thing left that could
  // block the reset.
  f.DropBuffers();
  D3DPRESENT_PARAMETERS p = d3dfix::WindowedParams(f.window, 64, 64, true);
  EXPECT_EQ(f.device->Reset(&p), D3D_OK);
  EXPECT_EQ(m->Release(), 0u);
  EXPECT_TRUE(f.MakeBuffers());
}

TEST(HandleTable, HandlesAreNeverZeroOrAllOnesAndComeBackAfterRemoval) {
  HandleTable<int> table;
  int a = 1, b = 2, c = 3;
  // Null is not stored; it gets handle 0, which Get in turn answers with null.
  EXPECT_EQ(table.Add(nullptr), 0u);
  const std::uint32_t ha = table.Add(&a), hb = table.Add(&b);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, 0xFFFFFFFFu);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.Get(ha), &a);
  EXPECT_EQ(table.Get(hb), &b);
  EXPECT_EQ(table.Get(0), nullptr);
  EXPECT_EQ(table.Get(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_TRUE(table.Remove(ha));
  EXPECT_FALSE(table.Remove(ha));
  EXPECT_EQ(table.Get(ha), nullptr);
  // The freed handle is given out again, so a caller that kept ha after the removal would now
  // reach c. Handles must be forgotten once they are removed.
  EXPECT_EQ(table.Add(&c), ha);
  EXPECT_EQ(table.Get(ha), &c);
  EXPECT_EQ(table.Size(), 2u);
}
