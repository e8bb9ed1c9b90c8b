// Fuzz target: a level file read through the level loaders into a gameplay
// pane of its own; a level it builds is then played for a few frames by a
// scripted pointer (a press, a drag each way, a release) until its chips
// have settled and any runs have fallen. Inputs whose shuffles are long are
// passed over, to keep the search quick.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/Application.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "framework/XMLDocumentLoad.h"
#include "game/kesChip.h"
#include "game/kesLevel.h"
#include "game/kesLevelHolder.h"
#include "gui/PaneObject.h"
#include "render/motion/UpdateList.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRenderer.h"
#include "tests/game/FrameMouse.h"

namespace {

// Shuffles longer than this are passed over: the cut at a million turns is
// tested elsewhere, and long shuffles only slow the search.
constexpr long kMaxTurns = 10000;

bool Quick(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzzfiles::Text(data, size);
  long turns = 0;
  for (const char* attribute : {"seed_turns", "time_turns"})
    for (const std::string& v : fuzzfiles::Values(text, "Seed", attribute))
      turns += std::labs(std::atol(v.c_str()));
  return turns <= kMaxTurns;
}

gametest::FrameMouse* Start() {
  fuzzrenderer::Shared();
  SignalManager::Instance()->AddSignals(2);
  SetGlobalPause(false);
  auto* mouse = new gametest::FrameMouse();
  Singleton<Mouse>::Replace(mouse);
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return mouse;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static gametest::FrameMouse* mouse = Start();
  if (!Quick(data, size) || !fuzzfiles::TakeXmlInput(data, size, 0)) return 0;
  PaneObject* pane = CreatePane(nullptr);
  auto* holder = new kesLevelHolder(pane);
  pane->SetCustomData(holder);
  {
    XMLDocumentLoad document(nullptr);
    document.SetUserData(holder);
    document.Load("input.xml");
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
  fuzzrenderer::EndInput();
  return 0;
}
