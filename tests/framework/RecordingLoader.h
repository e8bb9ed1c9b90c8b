// A loader that writes down what the walk does with it: each Load with its
// element's "id" and its parent's, each End, and its destruction.
#pragma once

#include <string>
#include <vector>

#include "framework/IElementLoad.h"
#include "framework/ILoadable.h"

namespace xmltest {

// The record of the current test; the lines look like "load b1<a1",
// "end b1", "gone b1"; a null parent is "-".
std::vector<std::string>& Events();

class RecordingLoader : public ILoadable {
 public:
  static ILoadable* Create() { return new RecordingLoader(); }
  ~RecordingLoader() override { Events().push_back("gone " + id_); }
  void Load(IData* parent, IElementLoad* element) override;
  void End(IData* parent) override;
  const std::string& id() const { return id_; }

 private:
  std::string id_ = "?";
};

std::string IdOf(IData* loader);

}  // namespace xmltest
