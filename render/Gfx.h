// The renderer interface. Its full operation set and the Direct3D 8
// implementation come with the renderer; the application spine needs the
// window hand-over, start-up, the frame and the window-mode switch.
#pragma once

#include <cstdint>

#include "framework/Signal.h"
#include "framework/Singleton.h"
#include "platform/Win32.h"

class TransformNode;

class Gfx : public Singleton<Gfx> {
 public:
  Gfx();
  ~Gfx() override;

  virtual bool Init(int width, int height, bool windowed, int bitsPerPixel, bool vsync,
                    bool depthBuffer) = 0;
  virtual void Render() = 0;

  void SetWindow(HWND window, RECT* windowedRect, RECT* fullScreenRect, std::uint32_t windowedStyle,
                 std::uint32_t fullScreenStyle);
  static HWND GetWindow();
  // The node named "root" that Init makes; parentless nodes go under it.
  TransformNode* GetRoot() const { return root_; }
  void GetResolution(int& width, int& height) const {
    width = width_;
    height = height_;
  }
  bool IsWindowed() const { return windowed_ != 0; }
  void SetFullscreen(bool fullScreen);
  void ToggleFullscreen() { SetFullscreen(windowed_ != 0); }
  void OnPause(bool paused);
  void UseSystemCursor(bool on) { systemCursor_ = on ? 1 : 0; }
  bool IsSystemCursor() const { return systemCursor_ != 0; }

 protected:
  // Runs the shared first part of Init.
  bool BaseInit(int width, int height, bool windowed);
  virtual bool RestoreDevice() = 0;

  std::uint8_t windowed_ = 1;
  TransformNode* root_ = nullptr;  // one reference, released with the renderer
  int height_ = 600;
  int width_ = 800;
  RECT* windowedRect_ = nullptr;
  RECT* fullScreenRect_ = nullptr;
  std::uint32_t windowedStyle_ = 0;
  std::uint32_t fullScreenStyle_ = 0;
  SignalConnection pauseConnection_;
  std::uint8_t systemCursor_ = 1;
};

class Gfx_DX8;
template <>
struct SingletonFactory<Gfx> {
  static Gfx* Make();
};
