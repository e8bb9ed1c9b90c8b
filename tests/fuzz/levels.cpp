// Fuzz target: a level file read through the level loaders into a gameplay
// pane of its own; a level it builds is then played for a few frames by a
// scripted pointer (a press, a drag each way, a release) until its chips
// have settled and any runs have fallen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/Application.h"
#include "framework/Mouse.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "game/kesLevelHolder.h"
#include "gui/PaneObject.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx_DX8.h"
#include "render/motion/UpdateList.h"

namespace {

struct ScriptedMouse : Mouse {
  math::vector2 position{0.0f, 0.0f};
  bool down = false, before = false;
  void Init(HWND, int, int) override {}
  bool IsDown(int b) override { return b == 0 && down; }
  bool WasReleased(int) override { return false; }
  bool WasDoubleClicked(int) override { return false; }
  bool IsUp(int b) override { return !IsDown(b); }
  bool JustPressed(int b) override { return b == 0 && down && !before; }
  bool JustReleased(int b) override { return b == 0 && !down && before; }
  const math::vector2& GetPosition() override { return position; }
  const math::vector2& GetRawPosition() override { return position; }
  void SetPosition(const math::vector2& p) override { position = p; }
  void Update() override { before = down; }
};

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

ScriptedMouse* Start() {
  d3dtest::InstallRecorder()->keepCalls = false;
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "KesFuzzLevels";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "KesFuzzLevels", "KesFuzzLevels", WS_POPUP, 0, 0, 64, 64, nullptr,
                                nullptr, nullptr, nullptr);
  static RECT rect{0, 0, 64, 64};
  Gfx* gfx = Gfx::Instance();
  gfx->SetWindow(window, &rect, &rect, WS_POPUP, WS_POPUP);
  gfx->Init(64, 64, true, 32, false, false);
  SignalManager::Instance()->AddSignals(2);
  SetGlobalPause(false);
  auto* mouse = new ScriptedMouse();
  Singleton<Mouse>::Replace(mouse);
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return mouse;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptedMouse* mouse = Start();
  std::FILE* f = std::fopen("fuzz_level.xml", "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  PaneObject* pane = CreatePane(nullptr);
  auto* holder = new kesLevelHolder(pane);
  pane->SetCustomData(holder);
  {
    XMLDocumentLoad document(nullptr);
    document.SetUserData(holder);
    document.Load("fuzz_level.xml");
  }
  if (kesLevel* level = holder->GetLevel()) {
    kesChip* chip = nullptr;
    for (int y = 0; y < level->GetHeight() && !chip; ++y)
      for (int x = 0; x < level->GetWidth() && !chip; ++x) chip = level->ChipAt(x, y);
    if (chip) {
      const math::vector2 at = chip->GetWorldPosition();
      const float moves[][2] = {{0, 0}, {3, 1}, {40, 2}, {-90, 0}, {-10, 60}, {0, 0}};
      for (int frame = 0; frame < 240; ++frame) {
        const int step = frame / 4;
        mouse->down = step >= 1 && step <= 6;
        if (step < 6) mouse->position = at + math::vector2(moves[step][0], moves[step][1]);
        level->Update(1.0f / 30.0f);
        UpdateList::Instance()->Update(1.0f / 30.0f);
        mouse->Update();
      }
    }
    level->SetHelp(!level->IsHelp());
    level->SetDigits(!level->IsDigits());
  }
  delete pane;
  return 0;
}
