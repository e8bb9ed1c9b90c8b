#include "game/ArrayLoad.h"

#include <cstdint>

#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"
#include "game/kesLevel.h"

namespace {
LoaderRegistration s_registration("Array", &ArrayLoad::Create);
}

ILoadable* ArrayLoad::Create() { return new ArrayLoad(); }

void ArrayLoad::Load(IData* parent, IElementLoad*) {
  level_ = dynamic_cast<LevelLoad*>(parent);
  if (level_) level_->RowCounter() = 0;
}

void ArrayLoad::OnRow(const char* row) {
  if (!level_) return;
  const std::int32_t y = level_->RowCounter()++;
  for (std::int32_t x = 0; row[x] && x < level_->GetWidth(); ++x) {
    std::int32_t* code = level_->CellCode(x, y);
    if (!code) break;
    const char c = row[x];
    if (c >= '0' && c <= '9')
      *code |= c - '0';
    else if (c == '.')
      *code |= kesLevel::CELL_NO_CHIP | kesLevel::CELL_PASSIVE_TILE;
    else
      *code |= kesLevel::CELL_NO_CHIP;
  }
}
