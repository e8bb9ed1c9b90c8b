#include "framework/Functors.h"

#include "framework/Application.h"
#include "framework/CallTrace.h"
#include "framework/SignalManager.h"
#include "render/device/Gfx.h"

Functors::Functors() = default;
Functors::~Functors() = default;

void Functors::Initialize() {
  CallTrace trace("Functors::Initialize");
  initialized_ = true;
}

void ActionPause(PanelControl*) {
  if (GetGlobalPauseCounter() == 0)
    if (Signal* s = GetSignal(SIGNAL_PAUSE_REQUEST)) (*s)(true);
  SetGlobalPause(true);
}

void ActionResume(PanelControl*) {
  if (GetGlobalPauseCounter() == 1)
    if (Signal* s = GetSignal(SIGNAL_PAUSE_REQUEST)) (*s)(false);
  SetGlobalPause(false);
}

void ActionExit(PanelControl*) {
  if (Application* app = GetApp()) app->SaveState();
  if (HWND window = Gfx::GetWindow()) DestroyWindow(window);
}
