// A data file being loaded: it makes and owns one loader per element and
// carries the caller's user data to every one of them.
#pragma once

#include <list>
#include <string>

#include "framework/ILoadable.h"

class IDocumentLoad {
 public:
  IDocumentLoad() = default;
  IDocumentLoad(const IDocumentLoad&) = delete;
  IDocumentLoad& operator=(const IDocumentLoad&) = delete;
  // Deletes every loader it made, in the order they were made.
  virtual ~IDocumentLoad();
  // False when the file cannot be read or parsed; an abort by a loader does
  // not change the result (ask IsAborted).
  virtual bool Load(const char* file) = 0;

  // The registered loader for the element name, or null (and the log line
  // "can't create loader: %s"). Either way the document keeps the result.
  ILoadable* CreateLoader(const char* elementName);

  void SetUserData(IData* data) { userData_ = data; }
  IData* GetUserData() const { return userData_; }

  // While the application's error text is set, loading stops.
  bool IsAborted() const;
  // Sets the application's error text unless one is set already: the first
  // error wins.
  void SetError(const char* message);

  struct OwnedLoader {
    ILoadable* loader;  // null when the name had no loader
    std::string elementName;
  };
  const std::list<OwnedLoader>& GetOwnedLoaders() const { return loaders_; }

 protected:
  std::list<OwnedLoader> loaders_;
  IData* userData_ = nullptr;
};
