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
// A registry made again after the destroy list took it (a process that
// starts and tears down the engine more than once) holds every
// `LoaderRegistration` again, in the order they were made; what
// `RegisterLoader` alone added went with the old one.
LoaderRegistry* GetLoaderRegistry();
LoaderRegistry* CreateLoaderRegistry();
void DestroyLoaderRegistry();

// Registers a loader from a static initialiser of the loader's own file:
//   static LoaderRegistration s_registration("Model", &ModelLoader::Create);
// It is kept for every registry made later, so it must last as long as the
// process: a static, with a name that does too (a literal).
class LoaderRegistration {
 public:
  LoaderRegistration(const char* name, LoaderCreator creator);
  LoaderRegistration(const LoaderRegistration&) = delete;
  LoaderRegistration& operator=(const LoaderRegistration&) = delete;

 private:
  friend LoaderRegistry* CreateLoaderRegistry();
  const char* name_;
  LoaderCreator creator_;
  LoaderRegistration* next_ = nullptr;
};
