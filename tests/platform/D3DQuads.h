// The renderer's two vertex formats, its index pattern for quads and the
// present parameters of a window, for the Direct3D 8 layer's tests and
// benchmarks (nothing here needs the test framework).
#pragma once

#include <cstring>

#include "platform/D3D8.h"

namespace d3dfix {

// Format 0x142.
struct QuadVertex {
  float x, y, z;
  DWORD colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "quad vertex layout");

// Format 0x44.
struct LineVertex {
  float x, y, z, rhw;
  DWORD colour;
};
static_assert(sizeof(LineVertex) == 20, "line vertex layout");

constexpr DWORD kQuadFvf = 0x142;
constexpr DWORD kLineFvf = 0x44;

inline D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT w, UINT h, bool depth) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = w;
  p.BackBufferHeight = h;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
  p.AutoDepthStencilFormat = depth ? D3DFMT_D16 : D3DFMT_UNKNOWN;
  return p;
}

// Six indexes a quad: quad q is the triangles (4q, 4q+1, 4q+2) and
// (4q+1, 4q+3, 4q+2).
inline void PutQuadIndices(WORD* ix, UINT quads) {
  for (UINT q = 0; q < quads; ++q) {
    const WORD b = static_cast<WORD>(4 * q);
    const WORD pattern[6] = {b, static_cast<WORD>(b + 1), static_cast<WORD>(b + 2),
                             static_cast<WORD>(b + 1), static_cast<WORD>(b + 3),
                             static_cast<WORD>(b + 2)};
    std::memcpy(ix + 6 * q, pattern, sizeof pattern);
  }
}

}  // namespace d3dfix
