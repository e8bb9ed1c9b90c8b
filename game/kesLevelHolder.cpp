/*
 * Frees the old level on replacement or destruction; setting the held level again keeps it.
 */
#include "game/kesLevelHolder.h"

#include "game/kesLevel.h"

kesLevelHolder::~kesLevelHolder() { delete level_; }

void kesLevelHolder::SetLevel(kesLevel* level) {
  if (level == level_) return;
  delete level_;
  level_ = level;
}
