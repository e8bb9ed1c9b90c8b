// The random generator: the sequences that level files depend on, the
// seeding rule, regeneration of the state every 624 draws, and the float
// forms with their rounding at the top of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "framework/Random.h"
#include "platform/Win32.h"

namespace {

std::vector<std::uint32_t> Draw(math::random& r, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Next());
  return out;
}

// The standard library's MT19937 started from the 69069 fill instead of its
// own seeding: an independent check of regeneration and tempering.
std::mt19937 Reference(std::uint32_t seed) {
  std::ostringstream text;
  std::uint32_t word = seed != 0 ? seed : 4357u;
  for (int i = 0; i < 624; ++i) {
    text << word << ' ';
    word *= 69069u;
  }
  text << 624;  // every word must be regenerated before the first output
  std::mt19937 engine;
  std::istringstream in(text.str());
  in >> engine;
  return engine;
}

TEST(Random, KnownSequences) {
  struct Case {
    std::uint32_t seed;
    std::vector<std::uint32_t> first;
  };
  const Case cases[] = {
      {4357u, {1362922229u, 2143450242u, 44471691u, 564929546u, 152112058u}},
      {0u, {1362922229u, 2143450242u, 44471691u, 564929546u, 152112058u}},
      {1234u, {1102137179u, 1033531378u, 1277950083u}},
  };
  for (const Case& c : cases) {
    math::random r;
    r.Seed(c.seed);
    EXPECT_EQ(Draw(r, static_cast<int>(c.first.size())), c.first) << "seed " << c.seed;
  }
  math::random fresh;
  EXPECT_EQ(Draw(fresh, 3), (std::vector<std::uint32_t>{1362922229u, 2143450242u, 44471691u}));
}

TEST(Random, MatchesTheStandardGeneratorAcrossRegenerations) {
  // 2000 draws pass the regenerations at draws 625 and 1249.
  const std::uint32_t seeds[] = {4357u, 0u, 1u, 1234u, 0x80000000u, 0xFFFFFFFFu};
  for (std::uint32_t seed : seeds) {
    math::random r;
    r.Seed(seed);
    std::mt19937 reference = Reference(seed);
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t expect = static_cast<std::uint32_t>(reference()) & 0x7FFFFFFFu;
      ASSERT_EQ(r.Next(), expect) << "seed " << seed << " draw " << i + 1;
    }
  }
}

TEST(Random, SeedRestartsTheSequenceAtAnyPoint) {
  math::random r;
  const std::vector<std::uint32_t> start = Draw(r, 10);
  Draw(r, 700);  // into the second block of the state
  r.Seed(4357u);
  EXPECT_EQ(Draw(r, 10), start);
  r.Seed(99u);
  const std::vector<std::uint32_t> other = Draw(r, 10);
  EXPECT_NE(other, start);
  r.Seed(0u);
  EXPECT_EQ(Draw(r, 10), start);

  math::random copy = r;  // a copy carries on from the same place
  EXPECT_EQ(Draw(copy, 5), Draw(r, 5));
}

TEST(Random, SeedWithTimeUsesTheMillisecondClock) {
  const DWORD before = timeGetTime();
  math::random r;
  r.SeedWithTime();
  const DWORD after = timeGetTime();
  const std::uint32_t first = r.Next();
  bool found = false;
  for (DWORD t = before; t <= after && !found; ++t) {
    math::random probe;
    probe.Seed(t);
    found = probe.Next() == first;
  }
  EXPECT_TRUE(found);
}

TEST(Random, NextStaysBelowTwoToThe31) {
  math::random r;
  r.Seed(777u);
  for (int i = 0; i < 5000; ++i) ASSERT_LE(r.Next(), 0x7FFFFFFFu);
}

TEST(Random, FloatRoundsTheTop64ValuesToOne) {
  struct Case {
    std::uint32_t value;
    float out;
  };
  const Case cases[] = {
      {0u, 0.0f},
      {1u, 1.0f / 2147483648.0f},
      {1u << 30, 0.5f},
      {2147483583u, 0.99999994f},  // rounds down to the float just below 1
      {2147483584u, 1.0f},         // the first of the 64 that round up
      {2147483647u, 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(math::random::ToUnitFloat(c.value), c.out) << c.value;

  int ones = 0;
  for (std::uint32_t v = 2147483647u - 1000u; v <= 2147483647u; ++v) {
    if (math::random::ToUnitFloat(v) == 1.0f) ++ones;
  }
  EXPECT_EQ(ones, 64);
}

TEST(Random, FloatAndSignedFollowNext) {
  math::random a;
  math::random b;
  a.Seed(31337u);
  b.Seed(31337u);
  for (int i = 0; i < 3000; ++i) {
    const float f = a.NextFloat();
    ASSERT_EQ(f, math::random::ToUnitFloat(b.Next()));
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    const float s = a.NextSigned();
    ASSERT_EQ(s, math::random::ToUnitFloat(b.Next()) - 0.5f);
    ASSERT_GE(s, -0.5f);
    ASSERT_LE(s, 0.5f);
  }
}

}  // namespace
