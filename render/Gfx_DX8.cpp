/*
 * Implements the renderer with no drawing: Init passes size and mode to BaseInit and ignores its
 * other arguments, and RestoreDevice reports success.
 */
#include "render/Gfx_DX8.h"

Gfx_DX8::Gfx_DX8() = default;
Gfx_DX8::~Gfx_DX8() = default;

bool Gfx_DX8::Init(int width, int height, bool windowed, int, bool, bool) {
  return BaseInit(width, height, windowed);
}

void Gfx_DX8::Render() {}

bool Gfx_DX8::RestoreDevice() { return true; }
