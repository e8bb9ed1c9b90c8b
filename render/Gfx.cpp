/*
 * Holds the state a renderer shares with the program: window, rectangles, styles, mode and root
 * node. BaseInit records the size and mode and connects the pause signal; SetFullscreen flips the
 * mode and lets the derived renderer restore its device.
 */
#include "render/Gfx.h"

#include "framework/SignalManager.h"
#include "render/Gfx_DX8.h"
#include "render/TransformNode.h"

namespace {
HWND g_window = nullptr;
}

Gfx* SingletonFactory<Gfx>::Make() { return new Gfx_DX8(); }

Gfx::Gfx() = default;
Gfx::~Gfx() {
  TransformNode* root = root_;
  // Cleared before the release, so code run by the release finds no root through GetRoot.
  root_ = nullptr;
  if (root) root->Release();
}

void Gfx::SetWindow(HWND window, RECT* windowedRect, RECT* fullScreenRect,
                    std::uint32_t windowedStyle, std::uint32_t fullScreenStyle) {
  g_window = window;
  // Both rectangles are kept by address, so they must outlive their use here.
  windowedRect_ = windowedRect;
  fullScreenRect_ = fullScreenRect;
  windowedStyle_ = windowedStyle;
  fullScreenStyle_ = fullScreenStyle;
}

HWND Gfx::GetWindow() { return g_window; }

bool Gfx::BaseInit(int width, int height, bool windowed) {
  windowed_ = windowed ? 1 : 0;
  width_ = width;
  height_ = height;
  // A repeated start-up keeps the root it has.
  if (!root_) root_ = new TransformNode("root");
  pauseConnection_.Connect(GetSignal(SIGNAL_PAUSE_REQUEST), &Gfx::OnPause, this);
  return true;
}

void Gfx::SetFullscreen(bool fullScreen) {
  // Equal values mean a change is due: windowed with true goes on, windowed with false returns.
  if ((windowed_ != 0) != fullScreen) return;
  windowed_ = fullScreen ? 0 : 1;
  if (fullScreenRect_) RestoreDevice();
}

void Gfx::OnPause(bool) {}
