/*
 * Load finds the level, and each OnRow call takes its row number from the level's counter; without
 * a LevelLoad parent the rows are ignored.
 */
#include "game/BoardRowLoad.h"

#include "game/LevelLoad.h"

void BoardRowLoad::Load(IData* parent, IElementLoad*) {
  level_ = dynamic_cast<LevelLoad*>(parent);
  if (level_) level_->RowCounter() = 0;
}

void BoardRowLoad::OnRow(const char* row) {
  if (!level_) return;
  const std::int32_t y = level_->RowCounter()++;
  for (std::int32_t x = 0; row[x] && x < level_->GetWidth(); ++x) {
    std::int32_t* code = level_->CellCode(x, y);
    if (!code) break;
    Apply(row[x], *code);
  }
}
