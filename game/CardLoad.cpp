/*
 * Load asks the parent level for a card table, and each OnRow call then fills one row of it. The
 * table stays null when the parent is no level or the level rejects the size or orient, and the
 * rows are then ignored.
 */
#include "game/CardLoad.h"

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"
#include "game/LevelTables.h"

namespace {
LoaderRegistration s_registration("Card", &CardLoad::Create);
}

ILoadable* CardLoad::Create() { return new CardLoad(); }

void CardLoad::Load(IData* parent, IElementLoad* element) {
  std::int32_t orient = 0;
  element->GetInt("val", &orient);
  element->GetInt("x", &x_);
  element->GetInt("y", &y_);
  rowCounter_ = 0;
  if (auto* level = dynamic_cast<LevelLoad*>(parent)) table_ = level->StartCard(orient, x_, y_);
}

void CardLoad::OnRow(const char* row) {
  const std::int32_t r = rowCounter_++;
  if (!table_ || x_ == 0) return;
  for (std::int32_t c = 0; row[c] && c < x_; ++c) {
    const char ch = row[c];
    // The row "1X." gives 1, kCardPivot and kCardNothing.
    const std::int32_t entry = ch >= '0' && ch <= '3' ? ch - '0'
                               : ch == 'X'            ? kCardPivot
                                                      : kCardNothing;
    table_->Set(c, r, entry);
  }
}
