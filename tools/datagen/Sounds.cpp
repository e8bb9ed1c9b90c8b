/*
 * Composes the effects and both tunes as numbers and hands them to the synthesiser's tracks. The
 * click and the rotation are worked out sample by sample into a track, while the rest place
 * instrument notes, with start and length in seconds, that mix into it. The tunes keep their
 * scores in beats and chords and multiply by the length of a beat as they place each note.
 * Levelling comes last before writing, because notes and reverb add up to an unknown peak. Fixed
 * noise seeds make every run give the same samples.
 */
#include "tools/datagen/Sounds.h"

#include <cmath>
#include <vector>

#include "tools/datagen/Synth.h"

namespace datagen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A resonant band-pass (state-variable filter) with a moving centre.
class BandPass {
 public:
  // The order of the three updates matters: low_ takes the previous band_, high takes the new
  // low_, and band_ takes the new high. The state carries over between calls, so the centre can
  // move every sample without a break in the wave. A larger q takes less of band_ away and so
  // rings longer.
  float Process(float in, double centre, double q) {
    const float f = static_cast<float>(2.0 * std::sin(3.141592653589793 * centre / kSampleRate));
    low_ += f * band_;
    const float high = in - low_ - static_cast<float>(1.0 / q) * band_;
    band_ += f * high;
    return band_;
  }

 private:
  float low_ = 0, band_ = 0;
};

// Steps the caller's generator and returns -1 up to just under 1. The top 24 bits are kept because
// the low bits of such a generator repeat quickly, and 24 bits fit a float exactly: 0 gives -1,
// 8388608 gives 0.
float Random(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
}

bool WriteClick(const std::string& path) {
  // A light wooden tock: a falling tone with a short bright tick on top.
  Track t(0.09, false);
  std::uint32_t noise = 7;
  double phase = 0, body = 0;
  float last = 0;
  for (long i = 0; i < t.Frames(); ++i) {
    const double s = static_cast<double>(i) / kSampleRate;
    // The phase is summed step by step because the pitch moves, from 1900 Hz at the start towards
    // 1250 Hz. Multiplying the time by the current frequency would bend the pitch wrongly.
    phase += kTwoPi * (1250 + 650 * std::exp(-s / 0.006)) / kSampleRate;
    body += kTwoPi * 540 / kSampleRate;
    const float n = Random(noise);
    // The difference of neighbouring noise values keeps mostly the high end, and with a decay of
    // 1.5 ms only the very start sounds bright.
    const float tick = (n - last) * static_cast<float>(std::exp(-s / 0.0015));
    last = n;
    const float v = static_cast<float>(0.6 * std::exp(-s / 0.011) * std::sin(phase) +
                                       0.35 * std::exp(-s / 0.02) * std::sin(body)) +
                    0.35f * tick;
    t.Set(i, v, v);
  }
  t.Normalise(0.7f);
  return WriteWav(path, t, 1);
}

bool WriteRotate(const std::string& path) {
  // A short swish that rises, then the block settling with a soft clack.
  Track t(0.2, false);
  std::uint32_t noise = 11;
  BandPass swish;
  for (long i = 0; i < t.Frames(); ++i) {
    const double s = static_cast<double>(i) / kSampleRate;
    // The centre climbs from 450 Hz to 2350 Hz in the first 0.1 s and then stays; at 0.05 s, where
    // the envelope peaks, it is 1400 Hz.
    const double centre = 450 + 1900 * std::min(1.0, s / 0.1);
    const double env = s < 0.05 ? s / 0.05 : std::exp(-(s - 0.05) / 0.03);
    float v = static_cast<float>(env) * swish.Process(Random(noise), centre, 3.0) * 0.9f;
    if (s >= 0.085) {
      // The clack has its own clock from 0, so both sines start at zero and enter without a jump
      // while the swish is still fading.
      const double c = s - 0.085;
      v += static_cast<float>(std::exp(-c / 0.014) *
                              (0.5 * std::sin(kTwoPi * 930 * c) + 0.25 * std::sin(kTwoPi * 2310 * c)));
    }
    t.Set(i, v, v);
  }
  t.Normalise(0.6f);
  return WriteWav(path, t, 1);
}

bool WriteWin(const std::string& path) {
  // A rising arpeggio of bells on a C major chord, then sparkles above it.
  Track t(2.2, false);
  const int arpeggio[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    Voice v;
    // Notes start 0.1 s apart and move from left to right, pan -0.3 to 0.3. The last is held
    // longest, and what rings past 2.2 s is dropped, as this track is not a loop.
    v.start = 0.1 * i;
    v.midi = arpeggio[i];
    v.length = i == 3 ? 0.9 : 0.3;
    v.gain = 0.32f;
    v.pan = -0.3f + 0.2f * i;
    Bell(t, v);
  }
  for (int midi : {60, 64, 67}) {
    Voice v;
    // The chord enters under the last bell. A pad takes 0.9 s to fade in and these notes are held
    // for 0.8 s, so it swells rather than strikes.
    v.start = 0.32;
    v.midi = midi;
    v.length = 0.8;
    v.gain = 0.14f;
    Pad(t, v);
  }
  const int sparkles[] = {91, 96, 88, 100, 93, 98};
  for (int i = 0; i < 6; ++i) {
    Voice v;
    v.start = 0.45 + 0.09 * i;
    v.midi = sparkles[i];
    v.length = 0.1;
    v.gain = 0.07f;
    v.pan = i % 2 ? 0.6f : -0.6f;
    Bell(t, v);
  }
  // The reverb goes before the levelling, since it adds to the samples and would otherwise push
  // them past the 0.8 peak.
  t.Reverb(0.3f, 0.6f);
  t.Normalise(0.8f);
  return WriteWav(path, t, 2);
}

bool WriteDefault(const std::string& path) {
  // Two soft chimes: the level the sounds will be played at.
  Track t(0.9, false);
  for (int i = 0; i < 2; ++i) {
    Voice v;
    v.start = 0.08 * i;
    // The second chime is seven semitones, a fifth, above the first and overlaps its ringing.
    v.midi = i ? 86 : 79;
    v.length = 0.2;
    v.gain = 0.4f;
    Bell(t, v);
  }
  t.Normalise(0.7f);
  return WriteWav(path, t, 1);
}

// A note of a score: when (in beats), how long (beats) and which.
struct Note {
  // Melodies count beats from the start of the piece and hold note numbers. The bass figure in
  // WritePlayTune counts from the start of the bar, and its midi is semitones above the chord's
  // bass note.
  double beat, beats;
  int midi;
};

// One chord a bar: the bass note and the notes of the chord.
struct Chord {
  int bass;
  // The menu tune's arpeggio reads indexes 0 to 3, so its chords need four notes; the play tune
  // walks whatever is there.
  std::vector<int> notes;
};

}  // namespace

// Stops at the first effect that fails, leaving the later ones unwritten. The folder must already
// exist.
bool WriteSoundEffects(const std::string& folder) {
  return WriteClick(folder + "/click.wav") && WriteRotate(folder + "/rotate.wav") &&
         WriteWin(folder + "/win.wav") && WriteDefault(folder + "/default.wav");
}

bool WriteMenuTune(const std::string& folder) {
  const double beat = 60.0 / 80.0;
  const int bars = 16;
  // 64 beats of 0.75 s make 48 s. As a loop, the track wraps notes that ring past its end round to
  // its start.
  Track t(bars * 4 * beat, true);
  // D major: Dmaj7 Bm7 Gmaj7 A, then Em7 F#m7 Gmaj7 A7 in the third line.
  const Chord line[4] = {{50, {62, 66, 69, 73}}, {47, {59, 62, 66, 69}},
                         {43, {55, 59, 62, 66}}, {45, {57, 61, 64, 69}}};
  const Chord turn[4] = {{40, {55, 59, 62, 64}}, {42, {57, 61, 64, 66}},
                         {43, {55, 59, 62, 66}}, {45, {55, 57, 61, 64}}};
  for (int bar = 0; bar < bars; ++bar) {
    // Bars 0 to 7 and 12 to 15 play the main line, bars 8 to 11 the turn. Both change chord every
    // bar, so bar % 4 serves either.
    const Chord& c = (bar >= 8 && bar < 12) ? turn[bar % 4] : line[bar % 4];
    const double at = bar * 4 * beat;
    for (std::size_t k = 0; k < c.notes.size(); ++k) {
      Voice v;
      v.start = at;
      // Held for the full bar, each pad fades out while the next bar's pads fade in, also across
      // the loop point.
      v.length = 4 * beat;
      v.midi = c.notes[k];
      v.gain = 0.085f;
      v.pan = -0.5f + static_cast<float>(k) * 0.33f;
      Pad(t, v);
    }
    for (int half = 0; half < 2; ++half) {
      Voice v;
      v.start = at + half * 2 * beat;
      v.length = 1.8 * beat;
      // The root for two beats, then the fifth above it: 50 and 57 in the first bar.
      v.midi = half ? c.bass + 7 : c.bass;
      v.gain = 0.3f;
      Bass(t, v);
    }
    // Eighth notes over the chord: up, across and back.
    const int pattern[8] = {0, 2, 1, 3, 2, 4, 3, 1};
    for (int e = 0; e < 8; ++e) {
      const int index = pattern[e];
      Voice v;
      v.start = at + e * 0.5 * beat;
      v.length = 0.45 * beat;
      // Indexes 0 to 3 are chord notes an octave up, and 4 is the lowest one two octaves up. The
      // first bar gives 74, 81, 78, 85, 81, 86, 85, 78.
      v.midi = index < 4 ? c.notes[static_cast<std::size_t>(index)] + 12 : c.notes[0] + 24;
      v.gain = (e % 2 ? 0.07f : 0.1f) * (bar < 4 ? 0.8f : 1.0f);
      v.pan = e % 2 ? 0.45f : 0.15f;
      Piano(t, v);
      // Each hit gets its own seed, so the noise differs from hit to hit but not from run to run.
      Shaker(t, v.start, e % 2 ? 0.05f : 0.08f, static_cast<unsigned>(bar * 8 + e));
    }
  }
  // The tune: rests for the first four bars, then three phrases.
  const std::vector<Note> tune = {
      {16, 1.5, 69}, {17.5, 0.5, 66}, {18, 1, 69},  {19, 1, 73},   {20, 2, 71},  {22, 1, 69},
      {23, 1, 66},   {24, 1, 67},     {25, 1, 71},  {26, 1.5, 74}, {27.5, 0.5, 73}, {28, 1, 73},
      {29, 1, 71},   {30, 2, 69},     {32, 1.5, 76}, {33.5, 0.5, 74}, {34, 1, 71}, {35, 1, 67},
      {36, 1.5, 69}, {37.5, 0.5, 73}, {38, 1, 76},  {39, 1, 78},   {40, 2, 74},  {42, 1, 71},
      {43, 1, 74},   {44, 1, 73},     {45, 1, 76},  {46, 1, 69},   {47, 1, 67},  {48, 1.5, 78},
      {49.5, 0.5, 76}, {50, 1, 74},   {51, 1, 69},  {52, 1.5, 71}, {53.5, 0.5, 74}, {54, 2, 78},
      {56, 1, 76},   {57, 1, 74},     {58, 1, 71},  {59, 1, 67},   {60, 2, 69},  {62, 1, 73}};
  for (const Note& n : tune) {
    Voice v;
    // The last note starts at beat 62, or 46.5 s, and is worked out for 3.25 s, so its final 1.75
    // s sound over the start of the loop.
    v.start = n.beat * beat;
    v.length = n.beats * beat;
    v.midi = n.midi;
    v.gain = 0.16f;
    v.pan = -0.15f;
    Bell(t, v);
  }
  t.Reverb(0.45f, 0.85f);
  t.Normalise(0.85f);
  return WriteOgg(folder + "/menu.ogg", t, 0.4f);
}

bool WritePlayTune(const std::string& folder) {
  const double beat = 60.0 / 112.0;
  const int bars = 16;
  Track t(bars * 4 * beat, true);
  // F major: F Dm Bb C | F Am Bb C | Dm Bb F C | Dm Bb Gm7 C7.
  const Chord chords[16] = {{41, {65, 69, 72}}, {38, {62, 65, 69}}, {46, {62, 65, 70}},
                            {48, {60, 64, 67}}, {41, {65, 69, 72}}, {45, {64, 69, 72}},
                            {46, {62, 65, 70}}, {48, {60, 64, 67}}, {38, {62, 65, 69}},
                            {46, {62, 65, 70}}, {41, {65, 69, 72}}, {48, {60, 64, 67}},
                            {38, {62, 65, 69}}, {46, {62, 65, 70}}, {43, {62, 65, 70}},
                            {48, {58, 64, 67}}};
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = chords[bar];
    const double at = bar * 4 * beat;
    // Bass: root, root, octave, fifth, root, fifth in a skipping line.
    const Note bass[6] = {{0, 0.5, 0}, {1, 0.5, 0}, {1.5, 0.5, 12}, {2, 0.5, 7}, {3, 0.5, 0}, {3.5, 0.5, 7}};
    for (const Note& n : bass) {
      Voice v;
      v.start = at + n.beat * beat;
      // Shortened to nine tenths so that repeated notes are struck apart instead of running
      // together.
      v.length = n.beats * beat * 0.9;
      v.midi = c.bass + n.midi;
      v.gain = 0.26f;
      PluckBass(t, v);
    }
    // Off-beat marimba chords.
    for (int k = 0; k < 4; ++k) {
      for (std::size_t i = 0; i < c.notes.size(); ++i) {
        Voice v;
        // Half a beat late, between the kicks and claps that fall on the beats.
        v.start = at + (k + 0.5) * beat;
        v.length = 0.3 * beat;
        v.midi = c.notes[i];
        v.gain = 0.085f;
        v.pan = 0.35f - 0.3f * static_cast<float>(i);
        Marimba(t, v);
      }
    }
    Kick(t, at, 0.5f);
    Kick(t, at + 2 * beat, 0.45f);
    // Every second bar has an extra, softer kick leading into the next.
    if (bar % 2 == 1) Kick(t, at + 3.5 * beat, 0.3f);
    Clap(t, at + beat, 0.16f, static_cast<unsigned>(bar * 2));
    Clap(t, at + 3 * beat, 0.16f, static_cast<unsigned>(bar * 2 + 1));
    for (int e = 0; e < 8; ++e) {
      const bool open = e == 7 && bar % 2 == 1;
      // The hats start their seeds at 500, clear of the claps' 0 to 31, so the two never share a
      // noise sequence. The last eighth of every second bar is the open one.
      HiHat(t, at + e * 0.5 * beat, e % 2 ? 0.09f : 0.05f, open, static_cast<unsigned>(bar * 8 + e + 500));
    }
  }
  const std::vector<Note> tune = {
      {0, 0.5, 72},    {0.5, 0.5, 69},  {1, 0.5, 72},    {1.5, 1, 77},    {2.5, 0.5, 76},
      {3, 0.5, 74},    {3.5, 0.5, 72},  {4, 0.75, 74},   {4.75, 0.25, 69}, {5, 0.5, 65},
      {5.5, 0.5, 69},  {6, 1.5, 74},    {8, 0.5, 70},    {8.5, 0.5, 74},  {9, 0.5, 77},
      {9.5, 0.5, 74},  {10, 0.5, 72},   {10.5, 0.5, 70}, {11, 1, 69},     {12, 0.5, 67},
      {12.5, 0.5, 69}, {13, 0.5, 70},   {13.5, 0.5, 72}, {14, 1, 76},     {15, 1, 79},
      {16, 0.75, 81},  {16.75, 0.25, 79}, {17, 0.5, 77}, {17.5, 0.5, 72}, {18, 1, 69},
      {19, 1, 72},     {20, 0.75, 76},  {20.75, 0.25, 74}, {21, 0.5, 72}, {21.5, 0.5, 69},
      {22, 1, 64},     {23, 1, 69},     {24, 0.5, 74},   {24.5, 0.5, 77}, {25, 0.5, 74},
      {25.5, 0.5, 70}, {26, 0.5, 72},   {26.5, 0.5, 74}, {27, 1, 77},     {28, 1.5, 76},
      {29.5, 0.5, 74}, {30, 1, 72},     {32, 0.5, 77},   {32.5, 0.5, 76}, {33, 0.5, 74},
      {33.5, 0.5, 69}, {34, 1, 74},     {35, 1, 77},     {36, 0.75, 79},  {36.75, 0.25, 77},
      {37, 0.5, 74},   {37.5, 0.5, 70}, {38, 2, 74},     {40, 0.5, 72},   {40.5, 0.5, 77},
      {41, 1, 81},     {42, 0.5, 79},   {42.5, 0.5, 77}, {43, 1, 76},     {44, 1.5, 79},
      {45.5, 0.5, 76}, {46, 1, 72},     {48, 0.5, 81},   {48.5, 0.5, 79}, {49, 0.5, 77},
      {49.5, 0.5, 76}, {50, 1, 74},     {51, 1, 69},     {52, 0.5, 70},   {52.5, 0.5, 74},
      {53, 0.5, 77},   {53.5, 0.5, 82}, {54, 1, 81},     {55, 1, 77},     {56, 0.5, 79},
      {56.5, 0.5, 77}, {57, 0.5, 74},   {57.5, 0.5, 70}, {58, 0.5, 72},   {58.5, 0.5, 74},
      {59, 1, 77},     {60, 1, 76},     {61, 1, 79},     {62, 0.5, 76},   {62.5, 0.5, 74},
      {63, 1, 70}};
  for (const Note& n : tune) {
    Voice v;
    v.start = n.beat * beat;
    // The note is let go a little early, and its release fills the gap before the next.
    v.length = n.beats * beat * 0.92;
    v.midi = n.midi;
    v.gain = 0.2f;
    v.pan = 0.1f;
    Whistle(t, v);
  }
  t.Reverb(0.25f, 0.5f);
  t.Normalise(0.85f);
  return WriteOgg(folder + "/play.ogg", t, 0.4f);
}

}  // namespace datagen
