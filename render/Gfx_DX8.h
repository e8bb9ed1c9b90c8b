// The Direct3D 8 renderer. Until the device layer is in place it keeps the
// window and the mode but draws nothing.
#pragma once

#include "render/Gfx.h"

class Gfx_DX8 : public Gfx {
 public:
  Gfx_DX8();
  ~Gfx_DX8() override;

  bool Init(int width, int height, bool windowed, int bitsPerPixel, bool vsync,
            bool depthBuffer) override;
  void Render() override;

 protected:
  bool RestoreDevice() override;
};
