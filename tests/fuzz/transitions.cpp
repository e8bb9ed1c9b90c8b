// Fuzz target: the input is an animation file, a zero byte, then a panel
// file. The animation is registered as "fade" and the panels read; the
// first few panels the file names are then opened in turn (each in place
// of the one before, then one over it, which is closed again), so that their
// fade-ins and fade-outs play, with the animation's length where a
// transition gives none, for a second of frames each.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Singleton.h"
#include "gui/PaneObject.h"
#include "gui/PanelManager.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/SplineFile.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRenderer.h"

namespace {

// Panels opened from one input, and the frames each is given.
constexpr std::size_t kMaxPanels = 4;
constexpr int kFrames = 60;

void Frames(Gfx* gfx, int n) {
  for (int i = 0; i < n; ++i) {
    fuzzrenderer::Frame(gfx);
    AnimationManager::Instance()->Update();
    PanelManager::Instance()->Update();
  }
}

bool Start() {
  fuzzrenderer::Shared();
  std::atexit([] { SingletonDestroyList::GetOrCreate()->DestroyAll(); });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = Start();
  (void)started;
  if (size > fuzzfiles::kMaxInput) return 0;
  const std::string animation = fuzzfiles::Text(data, size);
  if (animation.size() == size) return 0;
  const std::uint8_t* rest = data + animation.size() + 1;
  const std::size_t restSize = size - animation.size() - 1;
  const std::string panelFile = fuzzfiles::Text(rest, restSize);
  if (!fuzzfiles::KeepsToFolder(animation, 0) || !fuzzfiles::KeepsToFolder(panelFile, 0)) return 0;
  fuzzfiles::Write("fade.xml", animation);
  fuzzfiles::Write("panels.xml", panelFile);

  Application* app = fuzzfiles::App();
  LoadAnimationFile("fade.xml");
  app->LoadDataFile("panels.xml", nullptr);
  std::vector<std::string> names = fuzzfiles::Values(panelFile, "Panel", "name");
  if (names.size() > kMaxPanels) names.resize(kMaxPanels);
  Gfx* gfx = fuzzrenderer::Shared();
  PanelManager* panels = PanelManager::Instance();
  for (std::size_t i = 0; i < names.size(); ++i) {
    panels->NewPanel(names[i].c_str(), nullptr);
    Frames(gfx, kFrames);
    PaneObject* over = panels->AddPanel(names[(i + 1) % names.size()].c_str(), nullptr);
    Frames(gfx, kFrames / 4);
    if (over) panels->ClosePanel(over);
    Frames(gfx, kFrames / 4);
  }

  std::vector<PaneObject*> open;
  for (const PanelManager::Entry& e : panels->GetStack())
    if (e.pane) open.push_back(e.pane);
  for (PaneObject* pane : open) pane->Release();
  Singleton<PanelManager>::Destroy();
  // Every input starts from an empty registry.
  Singleton<AnimationManager>::Destroy();
  fuzzrenderer::EndInput();
  return 0;
}
