/*
 * Makes each element's loader through the process-wide registry, keeps it until the document is
 * destroyed, and uses the application's error text as the one signal to stop.
 */
#include "framework/IDocumentLoad.h"

#include "framework/Application.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"

namespace {

// Any text counts, an empty one too: a loader that sets one means to stop.
bool HasErrorText(const Application* app) { return app && app->GetError(); }

}  // namespace

IDocumentLoad::~IDocumentLoad() {
  for (OwnedLoader& owned : loaders_) delete owned.loader;
  loaders_.clear();
}

ILoadable* IDocumentLoad::CreateLoader(const char* elementName) {
  // A null name becomes empty text, since neither the log's %s nor the std::string stored below
  // may be given null.
  const char* name = elementName ? elementName : "";
  ILoadable* loader = nullptr;
  if (LoaderCreator creator = FindLoaderCreator(name))
    loader = creator();
  else
    Out_log("can't create loader: %s", name);
  loaders_.push_back(OwnedLoader{loader, name});
  return loader;
}

bool IDocumentLoad::IsAborted() const { return HasErrorText(GetApp()); }

void IDocumentLoad::SetError(const char* message) {
  Application* app = GetApp();
  // Without an application the message is dropped.
  if (app && !HasErrorText(app)) app->SetError(message);
}
