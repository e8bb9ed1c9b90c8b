/*
 * Each row character sets or clears CELL_ACTIVE in its cell's code and leaves the code's other
 * bits as they were.
 */
#include "game/ActivityLoad.h"

#include "framework/LoaderRegistry.h"
#include "game/kesLevel.h"

namespace {
LoaderRegistration s_registration("Activity", &ActivityLoad::Create);
}

ILoadable* ActivityLoad::Create() { return new ActivityLoad(); }

void ActivityLoad::Apply(char c, std::int32_t& code) const {
  if (c == '.')
    code &= ~kesLevel::CELL_ACTIVE;
  else
    code |= kesLevel::CELL_ACTIVE;
}
