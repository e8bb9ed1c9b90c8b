#include "game/ActivityLoad.h"

#include <cstdint>

#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"
#include "game/kesLevel.h"

namespace {
LoaderRegistration s_registration("Activity", &ActivityLoad::Create);
}

ILoadable* ActivityLoad::Create() { return new ActivityLoad(); }

void ActivityLoad::Load(IData* parent, IElementLoad*) {
  level_ = dynamic_cast<LevelLoad*>(parent);
  if (level_) level_->RowCounter() = 0;
}

void ActivityLoad::OnRow(const char* row) {
  if (!level_) return;
  const std::int32_t y = level_->RowCounter()++;
  for (std::int32_t x = 0; row[x] && x < level_->GetWidth(); ++x) {
    std::int32_t* code = level_->CellCode(x, y);
    if (!code) break;
    if (row[x] == '.')
      *code &= ~kesLevel::CELL_ACTIVE;
    else
      *code |= kesLevel::CELL_ACTIVE;
  }
}
