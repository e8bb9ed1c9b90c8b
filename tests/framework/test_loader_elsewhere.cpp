// A loader registered by a static initialiser of this file alone; nothing
// else refers to this file, yet its registration must be in the registry.
#include "framework/LoaderRegistry.h"
#include "tests/framework/RecordingLoader.h"

namespace {

class ElsewhereLoader : public xmltest::RecordingLoader {
 public:
  static ILoadable* Create() { return new ElsewhereLoader(); }
};

LoaderRegistration s_elsewhere("ElsewhereElement", &ElsewhereLoader::Create);

}  // namespace
