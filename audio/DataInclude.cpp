#include "audio/DataInclude.h"

#include "framework/Application.h"

bool IncludeDataFile(const char* name) {
  Application* app = GetApp();
  // The application refuses a file that is being loaded already.
  return name && app && app->LoadDataFile(name, nullptr);
}
