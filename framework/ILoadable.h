// An element loader: made for one element of a data file by the element's
// name, called when the walk reaches the element and after its children.
#pragma once

#include "framework/IData.h"

class IElementLoad;

class ILoadable : public IData {
 public:
  ~ILoadable() override;
  // `parent` is the loader of the enclosing element: null for the root and
  // below an element that has no loader. `element` lives for this call only.
  virtual void Load(IData* parent, IElementLoad* element) = 0;
  // After every child element has been walked.
  virtual void End(IData* parent);
  // A child loader hands something up; the framework never calls it.
  virtual void AddChild(IData* child);
};

// Each loader class has a static Create of this kind.
using LoaderCreator = ILoadable* (*)();
