#include "gui/PaneObject.h"

#include "gui/CustomData.h"

PaneObject::~PaneObject() { delete customData_; }

bool PaneObject::IsActive(bool requireReady) const {
  return enabled_ && !blocked_ && (!requireReady || ready_);
}

void PaneObject::SetCustomData(CustomData* data) {
  customData_ = data;
  if (data) data->SetOwner(this);
}
