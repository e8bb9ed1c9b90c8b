// The game's record shared by all players: it keeps nothing, so the end of
// the common profile file is empty.
#pragma once

#include "framework/ProfileCommon.h"

class kesPC : public ProfileCommon {
 public:
  // The data file name is not read.
  bool Init(const char* dataFile) override;
  bool Save(Saver* file) override;
  bool Load(Saver* file) override;
};

// The factory given to Profile::SetCommonFactory.
ProfileCommon* NewKesPC();
