// Singletons and their destroy list, the timer, call-trace scopes and the
// string helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CallTrace.h"
#include "framework/Singleton.h"
#include "framework/StringUtil.h"
#include "framework/Timer.h"
#include "platform/TestHooks.h"

namespace {

// Shared by the singletons below, whose destructors still write to it during teardown. Each test
// that compares it has to clear it first.
std::vector<std::string> g_order;

struct Second : Singleton<Second> {
  Second() { g_order.push_back("make second"); }
  ~Second() override { g_order.push_back("destroy second"); }
};

struct First : Singleton<First> {
  First() {
    // Runs inside the constructor of First, so Second is complete before First is. Teardown goes
    // in the reverse order, which keeps Second alive until First is gone.
    Second::Instance();
    g_order.push_back("make first");
  }
  ~First() override { g_order.push_back("destroy first"); }
};

struct Phoenix : Singleton<Phoenix> {
  ~Phoenix() override { g_order.push_back("destroy phoenix"); }
};

struct Resurrector : Singleton<Resurrector> {
  ~Resurrector() override {
    g_order.push_back("destroy resurrector");
    // Phoenix joins the list while DestroyAll is running, so DestroyAll must go on until the list
    // is empty and not stop at the entries it began with.
    Phoenix::Instance();  // brought back while the list is being torn down
  }
};

// The fake time in ticks, which stands still until a test moves it. Ticks is a plain function so
// that its address can be given to the clock hook.
std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }

}  // namespace

TEST(Singletons, DependencyIsRegisteredFirstAndDestroyedLast) {
  g_order.clear();
  First::Instance();
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  EXPECT_EQ(g_order, (std::vector<std::string>{"make second", "make first", "destroy first",
                                               "destroy second"}));
  EXPECT_FALSE(First::Exists());
  EXPECT_FALSE(Second::Exists());
}

TEST(Singletons, DestroyTwiceDeletesOnce) {
  g_order.clear();
  Second::Instance();
  Singleton<Second>::Destroy();
  // The first call has already deleted the instance, so this one must find nothing and log
  // nothing.
  Singleton<Second>::Destroy();
  EXPECT_EQ(g_order, (std::vector<std::string>{"make second", "destroy second"}));
  SingletonDestroyList::GetOrCreate()->DestroyAll();
}

TEST(Singletons, OneCreatedDuringTeardownIsDestroyedToo) {
  g_order.clear();
  Resurrector::Instance();
  SingletonDestroyList::GetOrCreate()->DestroyAll();
  EXPECT_EQ(g_order, (std::vector<std::string>{"destroy resurrector", "destroy phoenix"}));
  EXPECT_FALSE(Phoenix::Exists());
  EXPECT_EQ(SingletonDestroyList::GetOrCreate()->Count(), 0u);
}

class TimerTest : public ::testing::Test {
 protected:
  // The clock must be in place before a test first asks for the Timer, because the timer measures
  // its first frame from its own construction.
  void SetUp() override {
    g_ticks = 1000000;
    platformtest::SetClock(&Ticks, 1000000);  // microseconds
  }
  void TearDown() override {
    // Destroying the Timer gives the next test a new one with a fresh history. It goes before the
    // fake clock is withdrawn.
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    platformtest::SetClock(nullptr, 0);
  }
  static void Step(double seconds) {
    // Adding 0.5 rounds to the nearest tick, so a product that lands just below a whole number
    // does not lose one. This holds for positive steps only.
    g_ticks += static_cast<std::int64_t>(seconds * 1e6 + 0.5);
    Timer::Instance()->Update();
  }
};

TEST_F(TimerTest, FirstUpdateMeasuresFromConstruction) {
  Timer* t = Timer::Instance();
  g_ticks += 20000;
  t->Update();
  EXPECT_FLOAT_EQ(t->GetRawDelta(), 0.02f);
  // Nineteen history entries are still 0.01.
  EXPECT_NEAR(t->GetDelta(), 0.5 * ((19 * 0.01 + 0.02) / 20) + 0.5 * 0.02, 1e-6);
}

TEST_F(TimerTest, LongStallIsClampedAndSmoothed) {
  Timer* t = Timer::Instance();
  Step(2.0);
  EXPECT_FLOAT_EQ(t->GetRawDelta(), 0.08f);
  const double mean = (19 * 0.01 + 0.08) / 20;
  // The stall enters the history as 0.08, not 2.0: the mean is 0.27 / 20 = 0.0135 and the delta
  // 0.00675 + 0.04 = 0.04675.
  EXPECT_NEAR(t->GetDelta(), 0.5 * mean + 0.04, 1e-6);
  // A steady 25 ms frame settles at 25 ms once the history is full of it.
  for (int i = 0; i < 20; ++i) Step(0.025);
  EXPECT_NEAR(t->GetDelta(), 0.025, 1e-6);
}

TEST_F(TimerTest, BlinkPhaseResetsInsteadOfWrapping) {
  Timer* t = Timer::Instance();
  // Fill the history with 0.1 s frames (clamp is 0.08, so use 0.08).
  double phase = 0;
  // The smoothed delta climbs from 0.04675 to 0.08 over the first 20 steps. The phase first passes
  // 1 at step 17, with about 1.033, and again at step 30. Wrapping would keep the 0.033, far
  // outside the tolerance of 1e-4.
  for (int i = 0; i < 40; ++i) {
    Step(0.08);
    phase += t->GetDelta();
    if (phase >= 1.0) phase = 0;
    EXPECT_NEAR(t->GetBlinkPhase(), phase, 1e-4);
    EXPECT_EQ(t->IsBlinkOn(), t->GetBlinkPhase() <= 0.5f);
  }
  EXPECT_EQ(t->GetChannelDelta(1), 0.0f);
  EXPECT_EQ(t->GetChannelDelta(0), t->GetDelta());
  EXPECT_EQ(t->AcquireChannel(7), 0);
}

TEST_F(TimerTest, StopwatchCountsSeconds) {
  Stopwatch w;
  w.Start();
  // No Update follows, so the stopwatch must read the clock itself.
  g_ticks += 250000;
  EXPECT_DOUBLE_EQ(w.GetElapsed(), 0.25);
}

TEST(CallTraceTest, StackTextListsOpenScopesBottomFirst) {
  // Declared outside the block so that it can be compared after both scopes have closed and the
  // depth is back to 0.
  std::string text;
  {
    CallTrace a("A::f");
    CallTrace b("B::g");
    CallTrace::GetStackText(text);
  }
  EXPECT_EQ(text, "A::f|B::g|");
  EXPECT_EQ(CallTrace::Depth(), 0u);
}

TEST(Strings, AtoiSigned) {
  // Each minus flips the sign, and no digits at all count as -1, so "-" gives 1. Values wrap at 32
  // bits: 4294967295 becomes -1 and 4294967296 becomes 0. The literal "\xb0" "5" is split because
  // the hex escape would otherwise take in the 5.
  struct {
    const char* text;
    int want;
  } cases[] = {{nullptr, -1}, {"", -1},   {"x", -1},   {"007", 7},     {"-", 1},
               {"-12", -12},  {"--5", 5}, {"12ab", 12}, {"\xb0" "5", -1},
               {"4294967295", -1}, {"4294967296", 0}, {"-2147483648", static_cast<int>(0x80000000u)}};
  for (auto& c : cases) EXPECT_EQ(AtoiSigned(c.text), c.want) << (c.text ? c.text : "null");
  EXPECT_EQ(AtoiSignedW(u"-42x"), -42);
  EXPECT_EQ(AtoiSignedW(u""), -1);
  // Thousands of minus signs are a loop now, not a recursion.
  std::string many(100000, '-');
  // The count of signs is even, so the result is positive.
  EXPECT_EQ(AtoiSigned((many + "3").c_str()), 3);
}

TEST(Strings, ComparisonsAndPrefixes) {
  EXPECT_EQ(StrCmpNull(nullptr, "a"), -1);
  EXPECT_EQ(StrCmpNull("a", nullptr), 1);
  EXPECT_EQ(StrCmpNull(nullptr, nullptr), 0);
  EXPECT_LT(StrCmpNull("a", "b"), 0);
  EXPECT_EQ(StrICmpNull("HeLLo", "hello"), 0);
  EXPECT_NE(StrICmpNull("hellp", "hello"), 0);
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_FALSE(StartsWith(nullptr, "a"));
  EXPECT_FALSE(StartsWith("abc", nullptr));
  EXPECT_TRUE(StartsWithW(u"progress1", u"progress"));
}

TEST(Strings, StaticBuffersCutLongResults) {
  const std::string long600(600, 'x');
  // 511 characters and the terminator fill 512; the rest is dropped without an error.
  EXPECT_EQ(std::string(FormatString("%s", long600.c_str())), long600.substr(0, 511));
  EXPECT_EQ(std::u16string(FormatStringW(u"%s=%d %5.2f%%", u"n", 42, 1.5)), u"n=42  1.50%");
  const char bytes[] = {'a', static_cast<char>(0xE9), 0};
  const char16_t* w = WidenString(bytes);
  EXPECT_EQ(w[0], u'a');
  EXPECT_EQ(w[1], static_cast<char16_t>(0xFFE9));  // widened as a signed byte
  // Only the low byte of each character is kept, so 0x0141 becomes 0x41, the letter A.
  EXPECT_STREQ(NarrowString(u"\u0141bc"), "Abc");
}

TEST(Strings, CommaItems) {
  EXPECT_EQ(CountCommaItems(""), 1u);
  EXPECT_EQ(CountCommaItems("a,b,,c"), 4u);
  EXPECT_EQ(GetCommaItem("a,b,,c", 0), "a");
  EXPECT_EQ(GetCommaItem("a,b,,c", 2), "");
  EXPECT_EQ(GetCommaItem("a,b,,c", 3), "c");
  // An index past the end gives the same empty string as the empty item 2 above; only
  // CountCommaItems tells them apart.
  EXPECT_EQ(GetCommaItem("a,b", 5), "");
  std::string s = "MiXeD_9";
  ToLowerAscii(s);
  EXPECT_EQ(s, "mixed_9");
}
