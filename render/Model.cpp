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

void Model::SetLocalBounds(const math::vector2& min, const math::vector2& max) {
  localBounds_.Set(min, max);
  MarkDirty();
}

std::uint32_t Model::ModulateColor(std::uint32_t c) const {
  const std::uint32_t m = GetColor();
  const float a = (static_cast<float>(c >> 24) / 255.0f) * (static_cast<float>(m >> 24) / 255.0f) * 255.0f;
  const std::uint32_t alpha = static_cast<std::uint32_t>(a);
  const std::uint32_t r = (((c >> 16) & 0xFFu) * ((m >> 16) & 0xFFu)) >> 8;
  const std::uint32_t g = (((c >> 8) & 0xFFu) * ((m >> 8) & 0xFFu)) >> 8;
  const std::uint32_t b = ((c & 0xFFu) * (m & 0xFFu)) >> 8;
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}
