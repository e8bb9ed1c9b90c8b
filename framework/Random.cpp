// MT19937 with the 69069 seeding.
#include "framework/Random.h"

#include "platform/Win32.h"

namespace math {

namespace {
constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void random::Seed(std::uint32_t s) {
  state[0] = s != 0 ? s : kDefaultSeed;
  for (int i = 1; i < kStateSize; ++i) state[i] = state[i - 1] * 69069u;
  index = kStateSize;
}

void random::SeedWithTime() { Seed(timeGetTime()); }

// In place and in order: word k is made from the old words above it and the
// new words below it.
void random::Regenerate() {
  for (int k = 0; k < kStateSize; ++k) {
    const std::uint32_t y = (state[k] & kUpperMask) | (state[(k + 1) % kStateSize] & kLowerMask);
    state[k] = state[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrixA : 0u);
  }
  index = 0;
}

std::uint32_t random::Next() {
  if (index >= kStateSize) Regenerate();
  std::uint32_t y = state[index];
  ++index;
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y & 0x7FFFFFFFu;
}

}  // namespace math
