// The process-wide map from element name to loader factory, filled by static
// initialisers before the program's entry function runs.
#pragma once

#include <map>
#include <string>

#include "framework/ILoadable.h"

class LoaderRegistry {
 public:
  // A later registration of a name replaces the earlier one.
  void Register(const char* name, LoaderCreator creator);
  void Unregister(const char* name);
  LoaderCreator Find(const char* name) const;
  std::size_t Count() const { return creators_.size(); }

 private:
  std::map<std::string, LoaderCreator> creators_;  // names compare case-sensitively
};

void RegisterLoader(const char* name, LoaderCreator creator);
void UnregisterLoader(const char* name);
LoaderCreator FindLoaderCreator(const char* name);

// Created on first use, its destruction registered with the singleton
// destroy list; since the static initialisers register first, it goes last.
LoaderRegistry* GetLoaderRegistry();
LoaderRegistry* CreateLoaderRegistry();
void DestroyLoaderRegistry();

// Registers a loader from a static initialiser of the loader's own file:
//   static LoaderRegistration s_registration("Model", &ModelLoader::Create);
struct LoaderRegistration {
  LoaderRegistration(const char* name, LoaderCreator creator) { RegisterLoader(name, creator); }
};
