// The engine's only source of random numbers: a Mersenne Twister (MT19937)
// seeded by a linear congruential fill (multiplier 69069, default seed 4357).
// Level files name their seeds, so the sequence for a given seed must never
// change. Not thread-safe; every instance lives on the main thread.
#pragma once

#include <cstdint>

namespace math {

class random {
 public:
  static constexpr int kStateSize = 624;
  static constexpr std::uint32_t kDefaultSeed = 4357;

  random() { Seed(kDefaultSeed); }

  // Restarts the sequence; 0 stands for the default seed.
  void Seed(std::uint32_t s);
  // Seeds from the millisecond clock, so every run differs.
  void SeedWithTime();
  // 0 to 2^31 - 1.
  std::uint32_t Next();
  // Next / 2^31 rounded to single precision: [0, 1], where the top 64
  // values of Next give exactly 1.0.
  float NextFloat() { return ToUnitFloat(Next()); }
  // NextFloat - 0.5: [-0.5, 0.5].
  float NextSigned() { return NextFloat() - 0.5f; }

  // The float NextFloat makes of one 31-bit value.
  static float ToUnitFloat(std::uint32_t value) {
    return static_cast<float>(static_cast<double>(value) / 2147483648.0);
  }

 private:
  void Regenerate();

  std::uint32_t state[kStateSize];
  std::int32_t index;  // next word to hand out; kStateSize: regenerate first
};

}  // namespace math
