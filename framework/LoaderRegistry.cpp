/*
 * Keeps one registry for the process, made by whichever call needs it first, so that static
 * initialisers in different files can register in any order. The free functions all reach it
 * through GetLoaderRegistry.
 */
#include "framework/LoaderRegistry.h"

#include "framework/Singleton.h"

namespace {
LoaderRegistry* g_registry = nullptr;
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
  }
  return g_registry;
}

LoaderRegistry* GetLoaderRegistry() { return g_registry ? g_registry : CreateLoaderRegistry(); }

void DestroyLoaderRegistry() {
  delete g_registry;
  // Null again, so that a later call makes a new, empty registry instead of using the deleted one.
  g_registry = nullptr;
}

void RegisterLoader(const char* name, LoaderCreator creator) {
  GetLoaderRegistry()->Register(name, creator);
}

void UnregisterLoader(const char* name) { GetLoaderRegistry()->Unregister(name); }

LoaderCreator FindLoaderCreator(const char* name) { return GetLoaderRegistry()->Find(name); }
