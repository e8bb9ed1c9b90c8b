// Fuzz target: a configuration of logos through the application's logo
// pass, the logos then shown one after another for up to ten seconds of
// frames, with a click in the middle of the screen now and then; when the
// last has gone, the full pass reads the file again. Inputs with elements
// other than Logo below the root are passed over: the full pass of any other
// element has targets of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/Application.h"
#include "framework/Mouse.h"
#include "framework/Singleton.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRenderer.h"
#include "tests/game/FrameMouse.h"

namespace {

// Ten seconds of frames of 1/60 s: a logo of sane times has ended by then.
constexpr int kFrames = 600;

bool OnlyLogos(const std::string& text) {
  bool root = true;
  return fuzzfiles::WalkXml(text, [&root](const TiXmlElement& e) {
    const bool keep = root || std::strcmp(e.Value(), "Logo") == 0;
    root = false;
    return keep;
  });
}

gametest::FrameMouse* Start() {
  fuzzrenderer::Shared();
  auto* mouse = new gametest::FrameMouse();
  mouse->position = math::vector2(fuzzrenderer::kSize / 2.0f, fuzzrenderer::kSize / 2.0f);
  Singleton<Mouse>::Replace(mouse);
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return mouse;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static gametest::FrameMouse* mouse = Start();
  if (size > fuzzfiles::kMaxInput || !OnlyLogos(fuzzfiles::Text(data, size)) ||
      !fuzzfiles::TakeXmlInput(data, size, 0))
    return 0;
  Application* app = fuzzfiles::App();
  PanelManager* panels = PanelManager::Instance();
  if (app->LoadConfig("input.xml", true)) {
    Gfx* gfx = fuzzrenderer::Shared();
    for (int frame = 0; frame < kFrames && !panels->GetStack().empty(); ++frame) {
      // Pressed for two frames of every 45, so that some clicks fall in a hold.
      mouse->down = frame % 45 >= 30 && frame % 45 < 32;
      fuzzrenderer::Frame(gfx);
      panels->Update();
      mouse->Update();
    }
  }
  // Logos that are still shown go without ending, so that none starts the
  // next one or the full pass.
  app->GetLogos().clear();
  std::vector<PaneObject*> open;
  for (const PanelManager::Entry& e : panels->GetStack())
    if (e.pane) open.push_back(e.pane);
  for (PaneObject* pane : open) pane->Release();
  Singleton<PanelManager>::Destroy();
  fuzzrenderer::EndInput();
  return 0;
}
