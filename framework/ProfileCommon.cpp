/*
 * Gives the shared record's defaults: no scores, and mode names such as "Mode3" for 3.
 */
#include "framework/ProfileCommon.h"

#include <cstdio>

ProfileCommon::~ProfileCommon() = default;

bool ProfileCommon::FillScores(OnlineScores*) { return false; }

const char* ProfileCommon::GetModeName(int mode) {
  static char name[32];
  std::snprintf(name, sizeof name, "Mode%i", mode);
  return name;
}
