/*
 * SetText ignores its argument, so calling it changes nothing.
 */
#include "render/MultiTagWCharExpandZone.h"

void MultiTagWCharExpandZone::SetText(const char16_t*) {}
