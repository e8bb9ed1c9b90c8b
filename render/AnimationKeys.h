// Readers shared by the track kinds' factories and key readers.
#pragma once

#include "framework/IElementLoad.h"

namespace animkeys {

// "ipol" of "step" in any letter case.
bool ReadsStep(IElementLoad* element);
float Float(IElementLoad* element, const char* name);
int Int(IElementLoad* element, const char* name);

}  // namespace animkeys
