// Sound files made in code, with no test framework, for the audio tests and
// the fuzz targets: WAV files put together chunk by chunk, tones, and Ogg
// Vorbis through the encoder library (tests/audio/OggEncoder.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/audio/OggEncoder.h"

namespace audiotest {

inline void PutU16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A RIFF file put together chunk by chunk, in the order the case wants.
class Wav {
 public:
  // A "fmt " chunk of `size` bytes: the 16 of a PCM format, then cbSize and
  // extra bytes as far as the size reaches.
  Wav& Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
           std::uint32_t size = 16, int blockAlign = -1) {
    const unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
    Bytes f;
    PutU16(f, tag);
    PutU16(f, channels);
    PutU32(f, rate);
    PutU32(f, rate * align);
    PutU16(f, align);
    PutU16(f, bits);
    if (size >= 18) PutU16(f, size - 18);
    while (f.size() < size) f.push_back(0xEE);
    f.resize(size);
    return Chunk("fmt ", f);
  }
  Wav& Data(const Bytes& samples) { return Chunk("data", samples); }
  // A chunk whose size field says `declared` while `bytes` follow.
  Wav& Chunk(const char* id, const Bytes& bytes, std::int64_t declared = -1) {
    PutTag(body_, id);
    PutU32(body_, declared >= 0 ? static_cast<std::uint32_t>(declared)
                                : static_cast<std::uint32_t>(bytes.size()));
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes Build(const char* riff = "RIFF", const char* wave = "WAVE") const {
    Bytes out;
    PutTag(out, riff);
    PutU32(out, static_cast<std::uint32_t>(body_.size() + 4));
    PutTag(out, wave);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  Bytes body_;
};

// Little-endian 16-bit samples as bytes.
inline Bytes Pcm16(const std::vector<int>& samples) {
  Bytes b;
  for (int s : samples) PutU16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
  return b;
}

// A tone of `frames` frames per channel, interleaved, from -1 to 1: each
// channel its own frequency so that the channels can be told apart.
inline std::vector<float> Tone(int channels, long rate, long frames, double amplitude = 0.5) {
  std::vector<float> out(static_cast<std::size_t>(frames * channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i * channels + c)] =
          static_cast<float>(amplitude * std::sin(2 * M_PI * (440.0 + 220.0 * c) * i / rate));
  return out;
}

}  // namespace audiotest
