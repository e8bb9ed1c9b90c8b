/*
 * CreateUpdater hands the new mover to its caller and keeps no pointer to it.
 */
#include "render/UpdateList.h"

#include "render/UpdateTN.h"

UpdateList::UpdateList() = default;
UpdateList::~UpdateList() = default;
void UpdateList::Update(float) {}
UpdateTN* UpdateList::CreateUpdater(TransformNode* node) { return new UpdateTN(node); }
