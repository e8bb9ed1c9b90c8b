#include "render/UpdateList.h"

UpdateList::UpdateList() = default;
UpdateList::~UpdateList() = default;
void UpdateList::Update(float) {}
