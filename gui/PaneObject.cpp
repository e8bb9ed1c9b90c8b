#include "gui/PaneObject.h"

PaneObject::~PaneObject() = default;

bool PaneObject::IsActive(bool requireReady) const {
  return enabled_ && !blocked_ && (!requireReady || ready_);
}
