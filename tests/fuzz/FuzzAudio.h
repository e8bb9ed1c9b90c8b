// Shared pieces of the audio fuzz targets: the mixer stepped by hand, music
// steps after it, and the managers taken down after each input so that the
// next starts without the sounds, musics and music thread of the last.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Singleton.h"
#include "platform/DSoundTestHooks.h"

namespace fuzzaudio {

// Mixes `frames` frames of output (the buffers move on), then runs one
// music step when there is a music manager.
inline void Step(int frames) {
  static std::vector<std::int16_t> out;
  out.assign(static_cast<std::size_t>(frames) * platformtest::kMixChannels, 0);
  platformtest::MixFrames(out.data(), frames);
  if (MusicManager::Exists()) MusicManager::Instance()->UpdateStream(MusicManager::kStepSeconds);
}

// The device mixed by hand from the first input on.
inline void Start() {
  static const bool manual = [] {
    platformtest::SetManualMixing(true);
    return true;
  }();
  (void)manual;
}

// Newest first, as the destroy list would take them.
inline void TakeDown() {
  Singleton<MusicManager>::Destroy();
  Singleton<SoundManager>::Destroy();
}

}  // namespace fuzzaudio
