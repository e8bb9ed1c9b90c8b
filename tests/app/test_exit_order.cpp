// A program that ends through exit() from anywhere, with its window and its
// renderer up and without the entry function's DestroyAll: the destroy
// list's exit handler then destroys the singletons after the static objects
// made during the run are gone, and the renderer's shutdown still reaches
// the window layer (the cursor clip, the cursors, the window class). Under
// AddressSanitizer a read of freed state fails the child.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/Application.h"
#include "framework/Singleton.h"
#include "render/device/Gfx.h"

namespace {

class ExitApplication : public Application, public Singleton<ExitApplication> {
 public:
  ExitApplication() : Application(nullptr) {}
};

Gfx* CreateRenderer() { return Gfx::Instance(); }

// Starts as the entry function does, draws a frame and leaves through
// exit(); a start-up that fails ends with 2, which the test reports.
void StartAndExit() {
  Application* app = Singleton<ExitApplication>::Instance();
  if (!app->Initialize("Kestrune Exit", &CreateRenderer, nullptr)) std::_Exit(2);
  app->RunStep();
  std::exit(0);
}

}  // namespace

TEST(ExitOrder, ExitWithTheRendererUpLeavesCleanly) {
  EXPECT_EXIT(StartAndExit(), ::testing::ExitedWithCode(0), "");
}
