/*
 * Loads an animation file and derives its id from the manager's animation count, since the loading
 * calls report only success or failure.
 */
#include "render/motion/SplineFile.h"

#include <cstring>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/XMLDocumentLoad.h"
#include "render/motion/AnimationManager.h"
#include "render/motion/AnimationNameData.h"

std::string AnimationBaseName(const char* file) {
  if (!file) return std::string();
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  // Searched from the base name, so a dot in a folder does not cut it: a.b/walk.xml gives walk.
  const char* dot = std::strchr(base, '.');
  return dot ? std::string(base, static_cast<std::size_t>(dot - base)) : std::string(base);
}

std::int32_t LoadAnimationFile(const char* name) {
  AnimationManager* animations = AnimationManager::Instance();
  const std::size_t before = animations->GetAnimationCount();
  // Spline loaders keep a pointer to the name in here, so it has to outlive the walk of the
  // document.
  AnimationNameData data(name);
  bool loaded = false;
  if (Application* app = GetApp()) {
    loaded = app->LoadDataFile(name, &data);
  } else if (name) {
    // Without an application (tools, tests) the document is walked here.
    XMLDocumentLoad document(nullptr);
    document.SetUserData(&data);
    loaded = document.Load(name);
  }
  if (!loaded) Out_log("Animation not found:%s", name ? name : "");
  // With 5 animations before and 6 after, the new id is 5.
  return animations->GetAnimationCount() > before ? static_cast<std::int32_t>(before) : -1;
}
