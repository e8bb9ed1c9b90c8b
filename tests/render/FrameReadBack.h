// One frame of the scene drawn on the GL device and read back before it is
// presented, for the tests that compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/D3D8.h"
#include "platform/D3D8Test.h"
#include "render/device/Gfx_DX8.h"

namespace rendertest {

// Clear to opaque black, walk the scene without depth writes, flush, and
// read the w x h pixels at the top left.
inline std::vector<std::uint32_t> DrawAndReadBack(Gfx_DX8* gfx, int w, int h) {
  EXPECT_EQ(gfx->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u,
                                    1.0f, 0),
            D3D_OK);
  gfx->GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  gfx->TraverseScene();
  gfx->Flush();
  return d3dtest::ReadBackBuffer(0, 0, w, h);
}

}  // namespace rendertest
