// The high-score client. Its requests come with the online code.
#pragma once

#include "framework/Singleton.h"

class OnlineScores : public Singleton<OnlineScores> {
 public:
  OnlineScores();
  ~OnlineScores() override;
  virtual void Update();
};
