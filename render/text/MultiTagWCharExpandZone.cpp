/*
 * Ignores wide text and leaves the glyph count as it was.
 */
#include "render/text/MultiTagWCharExpandZone.h"

void MultiTagWCharExpandZone::SetText(const char16_t*) {}
