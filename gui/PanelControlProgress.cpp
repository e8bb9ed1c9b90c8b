#include "gui/PanelControlProgress.h"

PanelControlProgress::~PanelControlProgress() = default;
