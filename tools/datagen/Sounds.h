// The game's sound effects and its two tunes.
//
// Effects (44,100 Hz, 16-bit WAV): "click" when a chip is pressed, "rotate"
// when it turns, "win" when a board is solved, "default" as the sample the
// sound-volume slider plays.
//
// Tunes (44,100 Hz stereo Ogg Vorbis, seamless loops): "menu", a slow night
// piece in D major, 16 bars at 80 beats a minute (48 s); "play", a light
// dance in F major, 16 bars at 112 beats a minute (about 34 s).
#pragma once

#include <string>

namespace datagen {

// Each writes its file into <folder>: click.wav, rotate.wav, win.wav,
// default.wav; menu.ogg; play.ogg.
bool WriteSoundEffects(const std::string& folder);
bool WriteMenuTune(const std::string& folder);
bool WritePlayTune(const std::string& folder);

}  // namespace datagen
