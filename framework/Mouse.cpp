/*
 * Answers whether a point lies in the set zones, and makes the mouse singleton a WinMouse.
 */
#include "framework/Mouse.h"

#include "framework/WinMouse.h"

Mouse* SingletonFactory<Mouse>::Make() { return new WinMouse(); }

Mouse::Mouse() = default;
Mouse::~Mouse() = default;

bool Mouse::InZones(const math::vector2& p) const {
  if (zones_.empty()) return true;
  for (const math::rect& z : zones_)
    if (z.Contains(p)) return true;
  return false;
}
