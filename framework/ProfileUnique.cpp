/*
 * Holds only the out-of-line destructor of the per-player record.
 */
#include "framework/ProfileUnique.h"

ProfileUnique::~ProfileUnique() = default;
