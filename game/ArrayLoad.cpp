/*
 * Translates one row character into bits ORed onto the cell's code: '7' ORs in 7, and bits already
 * there are not cleared.
 */
#include "game/ArrayLoad.h"

#include "framework/LoaderRegistry.h"
#include "game/kesLevel.h"

namespace {
LoaderRegistration s_registration("Array", &ArrayLoad::Create);
}

ILoadable* ArrayLoad::Create() { return new ArrayLoad(); }

void ArrayLoad::Apply(char c, std::int32_t& code) const {
  if (c >= '0' && c <= '9')
    code |= c - '0';
  else if (c == '.')
    code |= kesLevel::CELL_NO_CHIP | kesLevel::CELL_PASSIVE_TILE;
  else
    code |= kesLevel::CELL_NO_CHIP;
}
