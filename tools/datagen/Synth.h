// A small synthesiser for the game's sounds and music: a stereo buffer that
// may wrap around (a loop, whose note tails fall onto its start so that it
// repeats without a seam), a handful of instruments, a reverb, and writers
// for WAV and Ogg Vorbis files. Plain arithmetic in a fixed order, so the same
// score always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr int kSampleRate = 44100;

class Track {
 public:
  // A buffer of `seconds`; a looped one wraps every write around its end.
  Track(double seconds, bool looped);

  long Frames() const { return static_cast<long>(left_.size()); }
  bool Looped() const { return looped_; }
  // Adds one stereo sample at frame i (past the end: wrapped or dropped).
  void Add(long i, float left, float right);
  float Left(long i) const { return left_[static_cast<std::size_t>(i)]; }
  float Right(long i) const { return right_[static_cast<std::size_t>(i)]; }
  void Set(long i, float left, float right);

  // A reverb of a few combs and all-passes a channel, mixed in at `wet`.
  // A looped track is run through twice so that its start hears its end.
  void Reverb(float wet, float size);
  // Scales the whole track so that its loudest sample is `peak`.
  void Normalise(float peak);

 private:
  bool looped_;
  std::vector<float> left_, right_;
};

// Equal temperament, A4 (69) = 440 Hz.
double Frequency(int midi);

// Instruments: each adds one note of `length` seconds starting at `start`
// seconds, at the gain given, panned from -1 (left) to 1 (right).
struct Voice {
  double start = 0, length = 0.5;
  int midi = 60;
  float gain = 0.5f, pan = 0.0f;
};
void Bell(Track& t, const Voice& v);        // struck metal: inharmonic partials, long decay
void Marimba(Track& t, const Voice& v);     // wooden bar: short and round
void Piano(Track& t, const Voice& v);       // electric piano: two operators of FM
void Pad(Track& t, const Voice& v);         // soft chord voice: detuned and slow
void Bass(Track& t, const Voice& v);        // round low note
void PluckBass(Track& t, const Voice& v);   // bass with a quick filter sweep
void Whistle(Track& t, const Voice& v);     // sine with breath and vibrato
void Kick(Track& t, double start, float gain);
void Clap(Track& t, double start, float gain, unsigned seed);
void HiHat(Track& t, double start, float gain, bool open, unsigned seed);
void Shaker(Track& t, double start, float gain, unsigned seed);

// 16-bit PCM, mono (the left channel) or stereo; false on a write error.
bool WriteWav(const std::string& path, const Track& t, int channels);
// Stereo Ogg Vorbis at the encoder quality given (0 to 1), through the
// encoder the audio tests use; equal tracks give equal files.
bool WriteOgg(const std::string& path, const Track& t, float quality);

}  // namespace datagen
