// The base of the record that all players share, kept at the end of the
// common profile file; it also answers the online client's questions about
// local scores and game modes.
#pragma once

#include "framework/Saver.h"

class OnlineScores;

class ProfileCommon : public Saver {
 public:
  ProfileCommon() = default;
  ~ProfileCommon() override;

  // dataFile names the application's data the record may read.
  virtual bool Init(const char* dataFile) = 0;
  virtual bool Save(Saver* file) = 0;
  virtual bool Load(Saver* file) = 0;
  // Adds the local scores to the client's request; the base adds none and
  // gives false.
  virtual bool FillScores(OnlineScores* request);
  // "Mode%i" in one static buffer, overwritten by the next call.
  virtual const char* GetModeName(int mode);
};
