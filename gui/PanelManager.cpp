#include "gui/PanelManager.h"

PanelManager::PanelManager() = default;
PanelManager::~PanelManager() = default;
void PanelManager::Update() {}
PaneObject* PanelManager::AddPanel(const char*, CustomData*) { return nullptr; }
PaneObject* PanelManager::NewPanel(const char*, CustomData*) { return nullptr; }
void PanelManager::AddLogo(const char*, float, float) {}
