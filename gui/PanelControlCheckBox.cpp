#include "gui/PanelControlCheckBox.h"

PanelControlCheckBox::~PanelControlCheckBox() = default;
