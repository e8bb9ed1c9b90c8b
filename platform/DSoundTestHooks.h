// Hooks for tests and benchmarks of the sound layer: the mixer stepped by
// hand instead of by SDL's device.
#pragma once

#include <cstdint>

namespace platformtest {

// While set, no SDL audio device is open (one that is open now is closed),
// and buffers move only through MixFrames. Cleared, the device is opened
// again when a device object exists.
void SetManualMixing(bool manual);

// What the device's callback does for `frames` frames of 44,100 Hz 16-bit
// stereo: every playing buffer is mixed into `out` (left, right, left, ...)
// and moves on.
void MixFrames(std::int16_t* out, int frames);

// Whether SDL's audio device is open now.
bool SoundDeviceOpen();

// The device's output format.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

}  // namespace platformtest
