// The base of every object that loaders hand to one another: the loaders
// themselves, a document's user data, the animation tracks they create.
#pragma once

class IData {
 public:
  virtual ~IData() = default;
};
