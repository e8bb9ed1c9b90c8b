// The program's entry: finds its folder, opens the data and runs the
// application until its window is gone.
#include <cstring>

#include "app/ControlQueries.h"
#include "framework/Application.h"
#include "framework/Documents.h"
#include "framework/File.h"
#include "framework/Singleton.h"
#include "game/kesApplication.h"
#include "platform/TestControl.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"

namespace {
Gfx* CreateRenderer() { return Gfx::Instance(); }
}  // namespace

int main() {
  // A test that plays the program names its channel; before anything reads
  // the clock, which is then the channel's.
  if (testcontrol::Open()) testcontrol::SetQueryHandler(&AnswerControlQuery);
  g_MakerFolder = "ZELT";

  char path[512];
  GetModuleFileNameA(nullptr, path, sizeof path);
  if (char* slash = std::strrchr(path, '/')) {
    *slash = 0;
    SetCurrentDirectoryA(path);
  }

  if (!Singleton<kesApplication>::Exists()) Singleton<kesApplication>::Create();
  Application* app = Singleton<kesApplication>::Instance();
  app->SetInstance(nullptr);

  // Data comes from a pack behind the program, else "kp.dat", else loose
  // files only; finding no pack is not an error.
  if (!OpenEmbeddedPack()) OpenPack("kp.dat");

  if (app->Initialize(g_AppTitle, &CreateRenderer, nullptr)) {
    app->Run();
    // Read before the application goes with the other singletons.
    const int code = app->GetExitCode();
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    OutputDebugStringA("Out app\n");
    ClosePack();
    return code;
  }
  if (const char* error = app->GetError()) MessageBoxA(nullptr, error, "Error", MB_OK);
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  ClosePack();
  return -1;
}
