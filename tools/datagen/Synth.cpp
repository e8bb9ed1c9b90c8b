/*
 * Builds sound by adding notes into a stereo buffer of floats and writes it as WAV or Ogg Vorbis.
 * Each instrument sets up its oscillators, decays or noise, then passes a function of time to a
 * shared helper that calls it once a sample and mixes the panned result into the track. Levels may
 * pass 1 while notes pile up, so the track is scaled to a chosen peak before it is written. Reverb
 * comes between the notes and that scaling. Looped tracks wrap late samples to the start, and
 * their reverb is primed from their end, so that the join is not heard.
 */
#include "tools/datagen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "tests/audio/OggEncoder.h"

namespace datagen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Seconds after which the reverb's tail has fallen below the last bit.
constexpr double kReverbWarmUp = 6.0;

// Noise from a 32-bit linear congruential generator: -1 to 1.
class NoiseSource {
 public:
  // Multiplying by a large odd number sends neighbouring seeds to distant states, so hits numbered
  // 0, 1, 2 don't begin alike.
  explicit NoiseSource(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// A sine wave by rotating a unit vector one step a sample: far cheaper than a
// sine a sample, and exact enough over a note's few seconds.
class Sine {
 public:
  // Starts the vector at the given phase and works out the rotation for one sample, the only calls
  // to sine and cosine it needs.
  explicit Sine(double frequency, double phase = 0)
      : c_(std::cos(phase)), s_(std::sin(phase)),
        dc_(std::cos(kTwoPi * frequency / kSampleRate)),
        ds_(std::sin(kTwoPi * frequency / kSampleRate)) {}
  double Next() {
    const double v = s_;
    // The new cosine waits in a local because the next line still needs the old one. The value
    // returned is from before the step, so the first sample is the sine of the starting phase.
    const double c = c_ * dc_ - s_ * ds_;
    s_ = s_ * dc_ + c_ * ds_;
    c_ = c;
    return v;
  }

 private:
  double c_, s_, dc_, ds_;
};

// Exponential decay by one multiplication a sample.
class Decay {
 public:
  // `seconds` is the time to fall to 1/e, about 0.37, not to silence. It must be above zero.
  explicit Decay(double seconds) : step_(std::exp(-1.0 / (seconds * kSampleRate))) {}
  double Next() {
    const double v = value_;
    value_ *= step_;
    return v;
  }

 private:
  double value_ = 1.0, step_;
};

// Equal-power panning: -1 to 1 becomes a quarter turn, and the squares of the two gains add up to
// 1. The centre gives about 0.707 to each side, so a note keeps its loudness wherever it sits.
void Pan(float pan, float& left, float& right) {
  const double angle = (pan + 1.0) * 0.25 * 3.141592653589793;
  left = static_cast<float>(std::cos(angle));
  right = static_cast<float>(std::sin(angle));
}

long FrameOf(double seconds) { return static_cast<long>(std::lround(seconds * kSampleRate)); }

// Adds `frames` samples of f(t) at the voice's start, panned.
template <typename F>
void AddNote(Track& track, const Voice& v, double seconds, F f) {
  float l, r;
  Pan(v.pan, l, r);
  const long first = FrameOf(v.start), frames = FrameOf(seconds);
  // f is called exactly once a frame, in order from time 0. The instruments depend on this, since
  // their oscillators and decays move one sample on at each call.
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const float s = static_cast<float>(f(t)) * v.gain;
    // No range check is needed here: Add wraps or drops frames outside the track.
    track.Add(first + i, s * l, s * r);
  }
}

}  // namespace

Track::Track(double seconds, bool looped)
    : looped_(looped),
      left_(static_cast<std::size_t>(FrameOf(seconds)), 0.0f),
      right_(static_cast<std::size_t>(FrameOf(seconds)), 0.0f) {}

// Mixes onto what is already there. In a 48 s loop of 2,116,800 frames, frame 2,116,900 lands on
// frame 100. The empty track is turned away first because the remainder would divide by zero.
void Track::Add(long i, float left, float right) {
  const long n = Frames();
  if (n == 0) return;
  if (looped_) {
    i %= n;
    // The remainder of a negative number is negative or zero, so it is moved up into the track.
    if (i < 0) i += n;
  } else if (i < 0 || i >= n) {
    return;
  }
  left_[static_cast<std::size_t>(i)] += left;
  right_[static_cast<std::size_t>(i)] += right;
}

// Replaces instead of mixing, and uses the index as it is: i must be from 0 to Frames() - 1, even
// for a loop.
void Track::Set(long i, float left, float right) {
  left_[static_cast<std::size_t>(i)] = left;
  right_[static_cast<std::size_t>(i)] = right;
}

namespace {

// An echo that feeds itself. The slot is read before it is overwritten, so sound returns after
// exactly `length` samples, and feedback must stay below 1 for it to die away.
class Comb {
 public:
  Comb(int length, float feedback, float damp) : buffer_(static_cast<std::size_t>(length)), feedback_(feedback), damp_(damp) {}
  float Process(float in) {
    const float out = buffer_[at_];
    // A one-pole low-pass inside the loop: each time round the highs lose more than the lows, as
    // in a real room.
    store_ = out * (1 - damp_) + store_ * damp_;
    buffer_[at_] = in + store_ * feedback_;
    if (++at_ == buffer_.size()) at_ = 0;
    return out;
  }

 private:
  std::vector<float> buffer_;
  std::size_t at_ = 0;
  float feedback_, damp_, store_ = 0;
};

// Thickens the echoes. A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, one
// buffer length apart.
class AllPass {
 public:
  explicit AllPass(int length) : buffer_(static_cast<std::size_t>(length)) {}
  float Process(float in) {
    const float delayed = buffer_[at_];
    const float out = delayed - in;
    buffer_[at_] = in + delayed * 0.5f;
    if (++at_ == buffer_.size()) at_ = 0;
    return out;
  }

 private:
  std::vector<float> buffer_;
  std::size_t at_ = 0;
};

// One channel of the reverb; the two channels differ in their delays.
class ReverbChannel {
 public:
  ReverbChannel(int spread, float size) {
    // Combs of different lengths run side by side so that their echoes fall at different times.
    // Size sets the feedback: 0.85 gives 0.938, and 1 gives 0.98, still below 1.
    for (int length : {1116, 1188, 1277, 1356, 1422, 1491})
      combs_.emplace_back(length + spread, 0.7f + 0.28f * size, 0.3f);
    for (int length : {556, 441, 341}) passes_.emplace_back(length + spread);
  }
  float Process(float in) {
    float sum = 0;
    // A steady input builds up in a comb to 1 / (1 - feedback), about 16 times at size 0.85, so it
    // is scaled down first. The all-passes then follow one after another.
    for (Comb& c : combs_) sum += c.Process(in * 0.05f);
    for (AllPass& a : passes_) sum = a.Process(sum);
    return sum;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<AllPass> passes_;
};

}  // namespace

void Track::Reverb(float wet, float size) {
  // The right channel's delays are 23 samples longer, so the same mono input gives two different
  // tails and a sense of width.
  ReverbChannel l(0, size), r(23, size);
  const long n = Frames();
  std::vector<float> outL(left_.size()), outR(right_.size());
  // l and r are held by reference, so the delays filled by a run whose output is thrown away are
  // still full when the kept run begins.
  auto run = [&](long from, long to, bool keep) {
    for (long i = from; i < to; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const float mono = (left_[k] + right_[k]) * 0.5f;
      const float wl = l.Process(mono), wr = r.Process(mono);
      if (keep) {
        outL[k] = wl;
        outR[k] = wr;
      }
    }
  };
  // A loop is heard over and over, so its start must hear its end: the
  // delays are first filled from the loop's last seconds, longer than the
  // reverb takes to die away.
  if (looped_) run(std::max(0L, n - static_cast<long>(kReverbWarmUp * kSampleRate)), n, false);
  run(0, n, true);
  for (std::size_t k = 0; k < left_.size(); ++k) {
    left_[k] += outL[k] * wet;
    right_[k] += outR[k] * wet;
  }
}

// Finds the largest sample of both channels and scales both by one factor, which keeps the stereo
// balance. Quiet tracks are raised too: a peak of 0.4 with a target of 0.8 doubles everything.
// Silence is left alone, as there is nothing to divide by.
void Track::Normalise(float peak) {
  float most = 0;
  for (std::size_t k = 0; k < left_.size(); ++k)
    most = std::max(most, std::max(std::fabs(left_[k]), std::fabs(right_[k])));
  if (most <= 0) return;
  const float f = peak / most;
  for (std::size_t k = 0; k < left_.size(); ++k) {
    left_[k] *= f;
    right_[k] *= f;
  }
}

// Equal temperament from note 69 at 440 Hz: twelve notes up doubles it, so 81 is 880 Hz.
double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The fade-in and the release that every note of the instruments has.
double Edges(double s, double length, double attack, double release) {
  // Rises in a straight line over the attack, holds 1, then falls from `length` to reach 0 at
  // length + release. With length 1 and release 0.5, 1.25 s gives 0.5. The time given to AddNote
  // has to cover the release for the note to end at zero.
  double e = s < attack ? s / attack : 1.0;
  if (s > length) e *= std::max(0.0, 1.0 - (s - length) / release);
  return e;
}

void Bell(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  // Partials at 2.76 and 5.4 times the pitch lie off the harmonic series, which gives the metallic
  // ring; the higher ones die sooner.
  Sine p1(f), p2(f * 2.76), p3(f * 5.4), p4(f * 2.0);
  Decay d1(1.1), d2(0.35), d3(0.12);
  AddNote(t, v, v.length + 2.5, [&](double s) {
    const double e = Edges(s, v.length, 0.002, 2.0);
    // Two partials share this decay, so it is read once a sample. Calling Next() for each would
    // make it fall twice as fast.
    const double e2 = d2.Next();
    return e * (0.6 * d1.Next() * p1.Next() + 0.25 * e2 * p2.Next() + 0.12 * d3.Next() * p3.Next() +
                0.08 * e2 * p4.Next());
  });
}

void Marimba(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  Sine p1(f), p2(f * 3.93), p3(f * 2.0);
  Decay d1(0.22), d2(0.03);
  // v.length only sets how many samples are worked out, up to 1.1 s. The fade is timed from a
  // fixed 0.6 s, and the decays shape the note before that.
  AddNote(t, v, std::min(v.length, 0.6) + 0.5, [&](double s) {
    const double e = Edges(s, 0.6, 0.001, 0.3);
    const double e1 = d1.Next();
    return e * (0.8 * e1 * p1.Next() + 0.25 * d2.Next() * p2.Next() + 0.1 * e1 * p3.Next());
  });
}

void Piano(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  Sine modulator(f), octave(2 * f), tremolo(4.5);
  Decay index(0.35), body(1.0);
  double phase = 0;
  AddNote(t, v, v.length + 1.2, [&](double s) {
    const double e = Edges(s, v.length, 0.004, 0.5) * body.Next();
    // Frequency modulation at the note's own pitch, so the overtones stay harmonic. The depth
    // falls from 1.85 towards 0.25, which makes a bright strike that mellows.
    const double mod = (1.6 * index.Next() + 0.25) * modulator.Next();
    // A slow tremolo, as the old electric pianos had.
    const double trem = 1.0 - 0.08 * (0.5 + 0.5 * tremolo.Next());
    phase += kTwoPi * f / kSampleRate;
    return e * trem * (0.7 * std::sin(phase + mod) + 0.2 * octave.Next());
  });
}

void Pad(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  // Two slightly detuned voices of a few soft harmonics each.
  Sine a1(f * 0.996), a2(f * 2 * 0.996), a3(f * 3 * 0.996, 0.7);
  // The two voices drift in and out of step: at 440 Hz they are about 3.8 Hz apart, which is heard
  // as a slow shimmer.
  Sine b1(f * 1.0047), b2(f * 2 * 1.0047), b3(f * 3 * 1.0047, 0.7);
  AddNote(t, v, v.length + 1.5, [&](double s) {
    const double e = Edges(s, v.length, 0.9, 1.5);
    const double sum = a1.Next() + b1.Next() + 0.3 * (a2.Next() + b2.Next()) +
                       0.12 * (a3.Next() + b3.Next());
    // At their highest the six waves could add up to 2.84, and this brings them to about 0.94.
    return e * sum * 0.33;
  });
}

void Bass(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  Sine p1(f), p2(2 * f), p3(3 * f);
  Decay d(1.2);
  AddNote(t, v, v.length + 0.3, [&](double s) {
    // The decay runs under the held part as well: a note of 1.35 s is down to about a third when
    // its release begins.
    const double e = Edges(s, v.length, 0.008, 0.25) * d.Next();
    return e * (0.8 * p1.Next() + 0.25 * p2.Next() + 0.08 * p3.Next());
  });
}

void PluckBass(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  std::vector<Sine> partials;
  for (int h = 1; h <= 6; ++h) partials.emplace_back(f * h);
  Decay d(0.5), bright(0.08);
  AddNote(t, v, v.length + 0.2, [&](double s) {
    const double e = Edges(s, v.length, 0.003, 0.08) * d.Next();
    const double b = bright.Next();
    double sum = partials[0].Next();
    // Harmonics 2 to 6 are weakened by their number and fade within a fraction of a second,
    // leaving the plain fundamental after the pluck.
    for (std::size_t h = 1; h < partials.size(); ++h)
      sum += partials[h].Next() / static_cast<double>(h + 1) * b;
    return e * sum * 0.6;
  });
}

void Whistle(Track& t, const Voice& v) {
  const double f = Frequency(v.midi);
  // Seeding from pitch and start gives repeated notes different breath, yet the same score always
  // gives the same samples.
  NoiseSource breath(static_cast<unsigned>(v.midi * 977 + FrameOf(v.start)));
  Sine vibrato(5.2);
  double phase = 0;
  AddNote(t, v, v.length + 0.25, [&](double s) {
    const double e = Edges(s, v.length, 0.035, 0.25);
    // Vibrato that grows in after the note has settled.
    const double depth = 0.006 * std::min(1.0, std::max(0.0, (s - 0.15) / 0.3));
    phase += kTwoPi * f * (1 + depth * vibrato.Next()) / kSampleRate;
    return e * (0.75 * std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.02 * breath.Next());
  });
}

void Kick(Track& t, double start, float gain) {
  Voice v;
  v.start = start;
  v.gain = gain;
  double phase = 0;
  AddNote(t, v, 0.35, [&](double s) {
    // The pitch drops from 138 Hz towards 48 Hz, which gives the thump; the phase is summed
    // because the frequency moves.
    const double f = 48 + 90 * std::exp(-s / 0.035);
    phase += kTwoPi * f / kSampleRate;
    return std::exp(-s / 0.12) * std::sin(phase);
  });
}

void Clap(Track& t, double start, float gain, unsigned seed) {
  NoiseSource noise(seed);
  Voice v;
  v.start = start;
  v.gain = gain;
  float band = 0, low = 0;
  AddNote(t, v, 0.25, [&](double s) {
    // Three quick bursts, then a short tail.
    const double bursts = s < 0.03 ? (std::fmod(s, 0.01) < 0.004 ? 1.0 : 0.3) : std::exp(-(s - 0.03) / 0.05);
    const float n = noise.Next();
    // Follows the noise slowly; taking it away on the next line leaves the upper part.
    low += (n - low) * 0.35f;
    band = n - low;
    return bursts * band * 0.8;
  });
}

void HiHat(Track& t, double start, float gain, bool open, unsigned seed) {
  NoiseSource noise(seed);
  Voice v;
  v.start = start;
  v.gain = gain;
  float last = 0;
  // An open hat is both worked out for longer and decays five times more slowly than a closed one.
  AddNote(t, v, open ? 0.3 : 0.07, [&](double s) {
    const float n = noise.Next();
    const float high = n - last;  // first difference: the noise's top end
    last = n;
    return std::exp(-s / (open ? 0.09 : 0.018)) * high * 0.5;
  });
}

void Shaker(Track& t, double start, float gain, unsigned seed) {
  NoiseSource noise(seed);
  Voice v;
  v.start = start;
  v.gain = gain;
  float last = 0;
  AddNote(t, v, 0.12, [&](double s) {
    const float n = noise.Next();
    const float high = n - last;
    last = n;
    // The 15 ms rise makes a soft brush of the same kind of noise that the hat strikes at once.
    const double e = s < 0.015 ? s / 0.015 : std::exp(-(s - 0.015) / 0.03);
    return e * high * 0.4;
  });
}

namespace {

// Writes the low byte first by shifting, as WAV requires, whatever the host's own byte order.
void PutU16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
// Copies exactly four characters, without the ending zero.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

std::int16_t Pcm16(float v) {
  // Clamped before scaling, since a value past 1 would wrap to the opposite sign in 16 bits. Full
  // scale is 32767 either way.
  const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
  return static_cast<std::int16_t>(s);
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// With one channel only the left side is written; the right is not mixed in. The sizes in the
// header are worked out before any sample: the 0.09 s click has 3969 frames, so 7938 bytes of
// data.
bool WriteWav(const std::string& path, const Track& t, int channels) {
  const long frames = t.Frames();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
  std::vector<std::uint8_t> b;
  PutTag(b, "RIFF");
  // This size leaves out the first eight bytes: 4 for the form type, 24 for the format chunk and 8
  // for the data chunk's header make 36.
  PutU32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutU32(b, 16);
  PutU16(b, 1);
  PutU16(b, static_cast<unsigned>(channels));
  PutU32(b, kSampleRate);
  PutU32(b, static_cast<std::uint32_t>(kSampleRate * channels * 2));
  PutU16(b, static_cast<unsigned>(channels * 2));
  PutU16(b, 16);
  PutTag(b, "data");
  PutU32(b, dataBytes);
  for (long i = 0; i < frames; ++i) {
    PutU16(b, static_cast<std::uint16_t>(Pcm16(t.Left(i))));
    if (channels == 2) PutU16(b, static_cast<std::uint16_t>(Pcm16(t.Right(i))));
  }
  return WriteBytes(path, b);
}

bool WriteOgg(const std::string& path, const Track& t, float quality) {
  std::vector<float> samples(static_cast<std::size_t>(t.Frames()) * 2);
  for (long i = 0; i < t.Frames(); ++i) {
    // The encoder is given left and right in turn, two floats a frame.
    samples[static_cast<std::size_t>(i) * 2] = t.Left(i);
    samples[static_cast<std::size_t>(i) * 2 + 1] = t.Right(i);
  }
  // The encoder's stream serial number is fixed, so equal tracks give equal files.
  const std::vector<std::uint8_t> bytes = audiotest::EncodeOgg(2, kSampleRate, samples, quality);
  // An empty result counts as a failed encoding, and the file is then not touched.
  return !bytes.empty() && WriteBytes(path, bytes);
}

}  // namespace datagen
