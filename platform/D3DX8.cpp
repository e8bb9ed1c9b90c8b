// D3DX8 matrix builders and saving a texture as an uncompressed DDS file.
#include "platform/D3DX8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"

// Builds 4x4 matrices for row vectors and writes the top level of a texture to a DDS file. The
// builders fill the matrix they are given and return the same pointer, so calls can be nested.
// Saving collects the header and pixels in memory through Put32, and touches the file only after
// the texture is unlocked.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &other);
  return r;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Summed apart from out, because out may be a or b and writing in place would destroy elements
  // later sums need.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a->m[i][k] * b->m[k][j];
      r.m[i][j] = s;
    }
  *out = r;
  return out;
}

// Depth becomes z * _33 + _43: with near 1 and far 101 that is 0.01z - 0.01, so 1 gives 0 and 101
// gives 1. Width and height must not be zero, nor near equal far.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear,
                              float zFar) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / width;
  out->_22 = 2.0f / height;
  out->_33 = 1.0f / (zFar - zNear);
  out->_43 = zNear / (zNear - zFar);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
  *out = D3DXMATRIX();
  // fovY is the full vertical angle in radians; a right angle gives a scale of 1.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  out->_11 = yScale / aspect;
  out->_22 = yScale;
  out->_33 = zFar / (zFar - zNear);
  // Copies z into w, and _44 stays 0, so the later division by w is by depth. With near 1 and far
  // 101, z = 101 gives (102.01 - 1.01) / 101 = 1.
  out->_34 = 1.0f;
  out->_43 = -zNear * zFar / (zFar - zNear);
  return out;
}

// A positive angle turns +Y towards +Z: at 90 degrees the row vector (0, 1, 0) becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  D3DXMatrixIdentity(out);
  const float c = std::cos(angle), s = std::sin(angle);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

namespace {

// Lowest byte first by shifting, so the file is the same on any byte order: 0x20534444 is stored
// as 44 44 53 20.
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Magic and header of an uncompressed 32-bit DDS file.
std::vector<BYTE> DdsHeader(UINT width, UINT height, bool alpha) {
  // The words appended must total 32, that is 128 bytes: the magic and the 124-byte header.
  std::vector<BYTE> h;
  Put32(h, 0x20534444u);  // "DDS "
  Put32(h, 124);          // header size
  Put32(h, 0x0000100Fu);  // caps, height, width, pitch, pixel format
  Put32(h, height);
  Put32(h, width);
  Put32(h, width * 4);  // pitch
  Put32(h, 0);          // depth
  Put32(h, 0);          // mip levels
  for (int i = 0; i < 11; ++i) Put32(h, 0);
  Put32(h, 32);                           // pixel format size
  Put32(h, alpha ? 0x41u : 0x40u);        // RGB, with alpha
  Put32(h, 0);                            // no four-character code
  Put32(h, 32);                           // bits a pixel
  Put32(h, 0x00FF0000u);                  // red
  Put32(h, 0x0000FF00u);                  // green
  Put32(h, 0x000000FFu);                  // blue
  Put32(h, alpha ? 0xFF000000u : 0u);     // alpha
  Put32(h, 0x00001000u);                  // a texture
  for (int i = 0; i < 4; ++i) Put32(h, 0);  // caps 2-4, reserved
  return h;
}

}  // namespace

HRESULT D3DXSaveTextureToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DBaseTexture8* texture, const PALETTEENTRY*) {
  if (!file || !*file || !texture || format != D3DXIFF_DDS) return D3DERR_INVALIDCALL;
  // Other kinds of texture share this base, and only a 2D one has the level calls used below.
  auto* t = dynamic_cast<IDirect3DTexture8*>(texture);
  if (!t) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  if (t->GetLevelDesc(0, &desc) != D3D_OK) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  if (t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes = DdsHeader(desc.Width, desc.Height, desc.Format == D3DFMT_A8R8G8B8);
  const BYTE* row = static_cast<const BYTE*>(locked.pBits);
  // Steps by the locked pitch, which may exceed the row's pixels; any padding is left out,
  // matching the width * 4 in the header.
  for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch) {
    // ARGB words, stored B, G, R, A whatever the machine.
    for (UINT x = 0; x < desc.Width; ++x) {
      DWORD v;
      std::memcpy(&v, row + 4 * x, 4);
      Put32(bytes, v);
    }
  }
  // Unlocked before the file is opened, so no file error can leave the texture locked.
  t->UnlockRect(0);

  std::FILE* f = PlatformOpenFile(file, "wb");
  if (!f) return D3DERR_INVALIDCALL;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closed even after a short write. Closing flushes buffered bytes, so its failure also means an
  // incomplete file.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? D3D_OK : E_FAIL;
}
