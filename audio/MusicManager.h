// Streamed music. The streams come with the audio code; the window's
// activation already pauses and resumes it.
#pragma once

#include "framework/Singleton.h"

class MusicManager : public Singleton<MusicManager> {
 public:
  MusicManager();
  ~MusicManager() override;
  virtual void Pause();
  virtual void Resume();
  bool IsPaused() const { return paused_; }

 private:
  bool paused_ = false;
};
