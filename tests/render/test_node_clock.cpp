// A node's animation clock and state blocks, and playing an animation on a
// node.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "platform/TestHooks.h"
#include "render/motion/Animation.h"
#include "render/scene/TransformNode.h"

namespace {

std::int64_t g_ticks = 0;
std::int64_t Ticks() { return g_ticks; }

class NodeClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ticks = 1000;
    platformtest::SetClock(&Ticks, 1000);  // one tick a millisecond
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    platformtest::SetClock(nullptr, 0);
  }
  // One frame of the given length; returns the delta the clocks run by.
  float Frame(int ms) {
    Timer* timer = Timer::Instance();
    g_ticks += ms;
    timer->Update();
    return timer->GetChannelDelta(0);
  }
};

TEST_F(NodeClockTest, ClockCountsDownByTheChannelDelta) {
  TransformNode n;
  Timer::Instance();
  n.SetTimerChannel(7);
  EXPECT_EQ(n.GetTimerChannel(), 0u);  // the timer serves channel 0 only

  n.SetDuration(2.0f);
  float* left = nullptr;
  EXPECT_FLOAT_EQ(n.GetClock(left), 2.0f);
  ASSERT_NE(left, nullptr);
  EXPECT_FLOAT_EQ(*left, 2.0f);

  const float d1 = Frame(50);
  ASSERT_GT(d1, 0.0f);
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 0.0f);  // progress before this frame's step
  EXPECT_FLOAT_EQ(*left, 2.0f - d1);
  const float d2 = Frame(30);
  EXPECT_NEAR(n.AdvanceClock(), d1 / 2.0f, 1e-6f);
  EXPECT_FLOAT_EQ(*left, 2.0f - d1 - d2);

  n.SetElapsed(1.5f);
  EXPECT_FLOAT_EQ(*left, 0.5f);
  *left = 0.5f;  // a mover counts the clock down through the pointer
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 0.75f);
  n.Rewind();
  EXPECT_FLOAT_EQ(*left, 2.0f);

  // Past the end the progress goes on above 1; the manager ends it there.
  n.SetElapsed(3.0f);
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 1.5f);
}

TEST_F(NodeClockTest, AClockOfNoLengthIsDoneAtOnce) {
  TransformNode n;
  float* left = nullptr;
  EXPECT_FLOAT_EQ(n.GetClock(left), 0.0f);  // never set
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 1.0f);
  n.SetDuration(0.0f);
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 1.0f);
  n.SetDuration(-1.0f);
  EXPECT_FLOAT_EQ(n.AdvanceClock(), 1.0f);
}

// A track that animates nothing: only its address keys the state blocks.
struct KeyTrack : Animation {
  void Load(IData*, IElementLoad*) override {}
  void Apply(float, TransformNode*) override {}
};

TEST_F(NodeClockTest, OneStateBlockPerAnimation) {
  TransformNode n;
  KeyTrack a, b;
  EXPECT_EQ(n.GetAnimState(&a), nullptr);
  auto* sa = static_cast<std::int32_t*>(n.AllocAnimState(&a, 8));
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa[0], 0);  // blocks start zero-filled
  EXPECT_EQ(sa[1], 0);
  sa[0] = -1;
  auto* sb = static_cast<unsigned char*>(n.AllocAnimState(&b, 3));
  std::memset(sb, 0xAB, 3);
  EXPECT_EQ(n.GetAnimState(&a), sa);
  EXPECT_EQ(n.GetAnimState(&b), sb);

  // A second block for the same animation replaces the first.
  auto* again = static_cast<std::int32_t*>(n.AllocAnimState(&a, 4));
  EXPECT_EQ(n.GetAnimState(&a), again);
  EXPECT_EQ(again[0], 0);
  EXPECT_EQ(n.GetAnimState(&b), sb);
  EXPECT_EQ(sb[2], 0xAB);

  n.FreeAnimState(&a);
  EXPECT_EQ(n.GetAnimState(&a), nullptr);
  n.FreeAnimState(&a);  // freeing what is not there does nothing
  EXPECT_EQ(n.GetAnimState(&b), sb);
  EXPECT_NE(n.AllocAnimState(&a, 0), nullptr);
  // The rest goes with the node.
}

TEST_F(NodeClockTest, PlayingSetsTheClockAndLetsTheSubtreeFollowTheColour) {
  TransformNode top("top");
  auto* child = new TransformNode("child");
  child->SetParent(&top);
  top.SetInheritColor(false, true);
  float* left = nullptr;

  // Nothing for no animation or a negative time.
  top.PlayAnimation(-1, 2.0f);
  top.PlayAnimation(0, -0.5f);
  EXPECT_FALSE(top.InheritsColor());
  EXPECT_FLOAT_EQ(top.GetClock(left), 0.0f);

  top.PlayAnimation(3, 1.25f);
  EXPECT_TRUE(top.InheritsColor());
  EXPECT_TRUE(child->InheritsColor());
  EXPECT_FLOAT_EQ(top.GetClock(left), 1.25f);
  EXPECT_FLOAT_EQ(*left, 1.25f);

  // Zero seconds is a valid length.
  top.PlayAnimation(3, 0.0f);
  EXPECT_FLOAT_EQ(top.GetClock(left), 0.0f);

  // Playing for the animation's own length needs an animation with that id.
  child->SetInheritColor(false, false);
  child->SetDuration(9.0f);
  child->PlayAnimationDefault(-1);
  child->PlayAnimationDefault(12345);
  EXPECT_FALSE(child->InheritsColor());
  EXPECT_FLOAT_EQ(child->GetClock(left), 9.0f);
}

}  // namespace
