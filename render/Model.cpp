#include "render/Model.h"

#include "render/Gfx.h"

Model::~Model() = default;

// Until the model code builds sprites from definitions, taking a model only
// records which one it is.
bool Model::SetModelByName(const char* name) {
  if (!name) return false;
  modelId_ = Gfx::Instance()->FindModelId(name);
  return true;
}
