#include "framework/LoaderRegistry.h"

#include "framework/Singleton.h"

namespace {
LoaderRegistry* g_registry = nullptr;

// Every LoaderRegistration, oldest first. Constant-initialised, so the list
// stands before any static initialiser of any file adds to it.
LoaderRegistration* g_firstRegistration = nullptr;
LoaderRegistration* g_lastRegistration = nullptr;
}  // namespace

void LoaderRegistry::Register(const char* name, LoaderCreator creator) {
  if (!name) return;
  // The key is a copy of the text, so the caller's name need not outlive the call.
  creators_[name] = creator;
}

void LoaderRegistry::Unregister(const char* name) {
  if (name) creators_.erase(name);
}

LoaderCreator LoaderRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  auto it = creators_.find(name);
  return it == creators_.end() ? nullptr : it->second;
}

LoaderRegistry* CreateLoaderRegistry() {
  if (!g_registry) {
    SingletonDestroyList* list = SingletonDestroyList::GetOrCreate();
    g_registry = new LoaderRegistry();
    list->Register(&DestroyLoaderRegistry);
    // In the order made, so that of two registrations of one name the later
    // wins here as it did at start-up.
    for (const LoaderRegistration* r = g_firstRegistration; r; r = r->next_)
      g_registry->Register(r->name_, r->creator_);
  }
  return g_registry;
}

LoaderRegistry* GetLoaderRegistry() { return g_registry ? g_registry : CreateLoaderRegistry(); }

void DestroyLoaderRegistry() {
  delete g_registry;
  // Null again, so that a later call makes a new, empty registry instead of using the deleted one.
  g_registry = nullptr;
}

LoaderRegistration::LoaderRegistration(const char* name, LoaderCreator creator)
    : name_(name), creator_(creator) {
  (g_lastRegistration ? g_lastRegistration->next_ : g_firstRegistration) = this;
  g_lastRegistration = this;
  RegisterLoader(name, creator);
}

void RegisterLoader(const char* name, LoaderCreator creator) {
  GetLoaderRegistry()->Register(name, creator);
}

void UnregisterLoader(const char* name) { GetLoaderRegistry()->Unregister(name); }

LoaderCreator FindLoaderCreator(const char* name) { return GetLoaderRegistry()->Find(name); }
