// Fuzz target: an animation file read through the spline loaders and, when
// it made an animation, played on a small node tree (by the manager and by
// a mover) until it ends or a few seconds have passed.
#include <cstdint>
#include <cstdio>

#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/SplineFile.h"
#include "render/scene/TransformNode.h"
#include "render/motion/UpdateList.h"
#include "render/motion/UpdateTN.h"

namespace {
// A clock of 60 frames a second, the same for every run.
std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool clock = (platformtest::SetClock(&Ticks, 960), true);
  (void)clock;
  std::FILE* f = std::fopen("fuzz_spline.xml", "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::int32_t id = LoadAnimationFile("fuzz_spline.xml");
  if (id >= 0) {
    auto* top = new TransformNode("top");
    for (const char* name : {"a", "btn", "btn_ok", "icon"}) (new TransformNode(name))->SetParent(top);
    auto* moving = new TransformNode("moving");
    moving->SetParent(top);
    UpdateTN* mover = moving->GetOrCreateUpdater();
    mover->MoveTo(math::vector2(30.0f, 40.0f));
    mover->SetSpeed(25.0f);
    mover->SetMoveAnimation(id);
    top->PlayAnimation(id, 0.5f);
    AnimationManager* animations = AnimationManager::Instance();
    for (int frame = 0; frame < 60 && animations->CountPlaying() > 0; ++frame) {
      UpdateList::Instance()->Update(0.0f);
      g_ticks += 16;
      Timer::Instance()->Update();
      animations->Update();
      UpdateList::Instance()->Update(1.0f / 60.0f);
    }
    delete top;
  }
  // Every input starts from an empty registry.
  Singleton<AnimationManager>::Destroy();
  return 0;
}
