/*
 * Defines the virtual destructor that lets derived data be deleted through this base.
 */
#include "gui/CustomData.h"

CustomData::~CustomData() = default;
