// The application's start-up configuration: the logo pass, the full pass,
// the logo queue and the end of the loading screen.
#include <cstdlib>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/StringUtil.h"
#include "framework/XMLDocumentLoad.h"
#include "gui/PanelManager.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"

bool Application::LoadConfig(const char* path, bool withLogos) {
  if (withLogos) {
    XMLDocumentLoad* doc = CreateXMLDocumentLoad("Logo");
    const bool ok = doc && doc->Load(path) && !doc->IsAborted();
    delete doc;
    if (!ok) return SetError(FormatString("can't load:%s", path ? path : ""));
  } else {
    const std::size_t queued = logos_.size();
    const bool ok = LoadDataFile(path, nullptr);
    // Only the logo pass queues logos: the full pass reads the Logo
    // elements too, and they would play a second time over the first panel.
    while (logos_.size() > queued) logos_.pop_back();
    if (!ok) return false;
  }
  // Copied first: the path may be the member itself.
  const std::string kept = path ? path : "";
  configPath_ = kept;
  if (withLogos && logos_.empty()) return LoadConfig(kept.c_str(), false);
  if (!logos_.empty()) {
    const LogoEntry& first = logos_.front();
    PanelManager::Instance()->AddLogo(first.name.c_str(), first.time, first.hold);
  }
  return true;
}

void Application::OnLogoFinished() {
  if (!logos_.empty()) logos_.pop_front();
  if (logos_.empty()) {
    const std::string path = configPath_;
    const bool ok = LoadConfig(path.c_str(), false);
    configPath_.clear();
    if (!ok) FailRunning(FormatString("can't load data:%s", path.c_str()));
    return;
  }
  const LogoEntry& next = logos_.front();
  PanelManager::Instance()->AddLogo(next.name.c_str(), next.time, next.hold);
}

void Application::FailRunning(const char* text) {
  if (!error_) SetError(text);
  MessageBoxA(nullptr, error_, "Error", MB_OK);
  exitCode_ = -1;
  if (HWND window = Gfx::GetWindow()) DestroyWindow(window);
}

void OnLoadingFinished(void* application, int) {
  if (auto* app = static_cast<Application*>(application)) app->OnLoadingComplete();
}
