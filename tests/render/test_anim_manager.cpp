// The animation manager: the registry of animations, playing on nodes with
// delays, loops, callbacks and the completion signal, stopping, nodes that
// die while they play, and the event table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "render/motion/AnimEvent.h"
#include "render/motion/AnimPosition.h"
#include "render/motion/AnimRotation.h"
#include "render/motion/AnimSort.h"
#include "tests/render/TrackProbe.h"
#include "tests/support/TestEnv.h"

using math::vector2;
using motiontest::Register;
using motiontest::TrackProbe;
using Strings = std::vector<std::string>;

namespace {

// One settled frame. 1/16 is a power of two, so sums such as 2 - 4 x kDt are exact in a float and
// the tests may compare clocks with EXPECT_EQ.
constexpr float kDt = 1.0f / 16.0f;

// Written by the node callbacks and by the fixture's signal handler alike, so its order shows
// which of the two came first.
Strings g_log;

// A node with completion callbacks that do things to other nodes.
struct Actor : TrackProbe {
  using TrackProbe::TrackProbe;
  TransformNode* victim = nullptr;      // stopped by OnDoneStop
  std::int32_t replay = -1;             // played again by OnDoneReplay
  void OnDone() { g_log.push_back(std::string("callback ") + GetName()); }
  // The log entry comes before the Stop, so the order in the log holds whatever the Stop sets off.
  void OnDoneStop() {
    OnDone();
    AnimationManager::Instance()->Stop(victim, false);
  }
  // The clock has run out when this is called, so a new duration is set before Play. The replay
  // gets the plain OnDone, which keeps it from starting itself again.
  void OnDoneReplay() {
    OnDone();
    SetDuration(1.0f);
    AnimationManager::Instance()->Play(static_cast<std::uint32_t>(replay), this,
                                       static_cast<AnimationManager::Callback>(&Actor::OnDone), 0);
  }
  // The name is logged first because the node is gone after the delete. Nodes using this callback
  // must come from new, and the test must not touch them afterwards.
  void OnDoneDie() {
    OnDone();
    delete this;
  }
};

// Turns a member pointer of Actor into one of the callback's node type. The language allows the
// cast, but the result may only be called on a node that really is an Actor.
AnimationManager::Callback Cb(void (Actor::*m)()) { return static_cast<AnimationManager::Callback>(m); }

// With keys at 0 and 1 the rotation at progress p is from + (to - from) x p, which the tests use
// to read the progress off a node. Without a target name the track turns the played node itself.
Animation* Rotation(float from, float to, const char* target = nullptr) {
  auto* r = new AnimRotation();
  r->AddKey(0, from);
  r->AddKey(1, to);
  r->SetTargetName(target);
  return r;
}

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The stepped clock is a member and so is already installed here; a timer created by this call
    // starts on it and not on the real clock.
    Timer::Instance();
    // The signal's value is the node's address, and the handler reads the name through it, so the
    // node must still be alive when completion is announced.
    complete_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), [](SignalValue v) {
      g_log.push_back(std::string("complete ") + reinterpret_cast<TransformNode*>(v)->GetName());
    });
  }
  void TearDown() override {
    // Disconnected first, so that nothing the singletons do while they are destroyed can reach the
    // log. Nodes local to a test body are already gone by then and have found the manager still
    // there.
    complete_.Disconnect();
    SingletonDestroyList::GetOrCreate()->DestroyAll();
  }
  float Frame(int ticks = motiontest::SteppedClock::kStep) { return clock_.Frame(ticks); }
  void Settle() { clock_.Settle(); }
  AnimationManager* Manager() { return AnimationManager::Instance(); }

 private:
  motiontest::SteppedClock clock_;
  SignalConnection complete_;
};

TEST_F(ManagerTest, AnimationsByIdAndName) {
  AnimationManager* m = Manager();
  // Ids count up from 0 in the order of registration. A repeated name gets an id of its own, and a
  // null animation uses none up, so the count stays at 3.
  EXPECT_EQ(Register({Rotation(0, 1)}, "slide"), 0);
  EXPECT_EQ(Register({Rotation(0, 1)}, "fade"), 1);
  EXPECT_EQ(Register({Rotation(0, 1)}, "slide"), 2);
  EXPECT_EQ(m->AddAnimation(nullptr), -1);
  EXPECT_EQ(m->GetAnimationCount(), 3u);
  EXPECT_NE(m->GetAnimation(1), nullptr);
  EXPECT_EQ(m->GetAnimation(3), nullptr);
  // As an unsigned id, -1 is the largest value and out of range, so the result of a failed search
  // can be passed on and yields null.
  EXPECT_EQ(m->GetAnimation(static_cast<std::uint32_t>(-1)), nullptr);
  EXPECT_STREQ(m->GetAnimationName(1), "fade");
  EXPECT_EQ(m->GetAnimationName(static_cast<std::uint32_t>(-1)), nullptr);
  EXPECT_EQ(m->FindAnimation("slide"), 0);  // the first of the two
  EXPECT_EQ(m->FindAnimation("fade"), 1);
  EXPECT_EQ(m->FindAnimation("Fade"), -1);
  EXPECT_EQ(m->FindAnimation(nullptr), -1);
}

TEST_F(ManagerTest, PlaysToItsEndStateThenCallsBackAndSignals) {
  // Until the timer's smoothing has settled a frame's delta is not exactly kDt, and the exact
  // comparisons below would fail.
  Settle();
  const std::int32_t id = Register({Rotation(0, 2)});
  Actor node("n");
  node.SetDuration(1.0f);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, Cb(&Actor::OnDone), 0);
  // The progress reached so far shows at once; the clock has moved on.
  EXPECT_FLOAT_EQ(node.GetRotation(), 0);
  float* left = nullptr;
  node.GetClock(left);
  // Play applies the tracks at progress 0 and then takes one step off the clock itself, so a
  // second starts with 15/16 left.
  EXPECT_EQ(*left, 1.0f - kDt);
  int frames = 0;
  while (g_log.empty() && frames < 40) {
    Frame();
    ++frames;
    if (g_log.empty()) {
      // Each frame applies the progress first and steps the clock after it: frame n shows n/16 and
      // leaves 1 - (n + 1)/16.
      EXPECT_EQ(node.GetRotation(), 2.0f * kDt * static_cast<float>(frames));
    }
  }
  // Frame 15 brings the clock to 0, and frame 16 finds it there, applies progress 1 and completes.
  EXPECT_EQ(frames, 16);
  EXPECT_FLOAT_EQ(node.GetRotation(), 2.0f);
  EXPECT_EQ(g_log, (Strings{"callback n", "complete n"}));
  EXPECT_EQ(Manager()->CountPlaying(), 0u);
  Frame();
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(ManagerTest, DelaysCountTheSmoothedFrameTime) {
  // There is no Settle here on purpose: the delay is meant to run while the smoothed time still
  // differs from the raw step.
  const std::int32_t id = Register({Rotation(0, 1)});
  TrackProbe node("n");
  // A rotation no key contains, so the 0 below can only come from the track.
  node.SetRotation(5);
  node.SetDuration(1.0f);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, nullptr, 0.5f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 0);  // the start state, before the delay
  float* left = nullptr;
  node.GetClock(left);
  const float leftAtStart = *left;

  // Raw steps of 1/16 s; the smoothed time starts lower, so the delay lasts
  // more than eight frames.
  float delay = 0.5f;
  int frames = 0;
  while (delay > 0.0f) {
    // Mirrors the manager's own countdown with the delta it used. The frame that uses up the delay
    // still leaves the clock and the node alone; the frame after it is the first to run.
    delay -= Frame();
    ++frames;
    EXPECT_EQ(*left, leftAtStart) << frames;
    EXPECT_FLOAT_EQ(node.GetRotation(), 0) << frames;
  }
  EXPECT_GT(frames, 8);
  Frame();
  EXPECT_LT(*left, leftAtStart);
}

TEST_F(ManagerTest, ALoopNeverCompletesAndStopsWhereAsked) {
  Settle();
  auto* sort = new AnimSort();
  sort->AddKey(0, 1);
  sort->AddKey(0.5f, 2);
  const std::int32_t id = Register({Rotation(0, 1), sort}, "loop", true);
  Actor node("n");
  node.SetDuration(0.5f);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, Cb(&Actor::OnDone), 0);
  // Half a second is 8 frames, so 30 frames pass the end several times without a callback or a
  // signal.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(Manager()->CountPlaying(&node), 1u);
  EXPECT_LT(node.GetRotation(), 1.0f);  // never applied at progress 1

  const float where = node.GetRotation();
  // Stopping with false leaves the node in the pose it had reached, drops the record and takes the
  // track states off the node.
  Manager()->Stop(&node, false);
  EXPECT_FLOAT_EQ(node.GetRotation(), where);
  EXPECT_EQ(node.GetAnimState(sort), nullptr);  // states go with it
  Frame();
  EXPECT_FLOAT_EQ(node.GetRotation(), where);

  node.SetDuration(0.5f);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, Cb(&Actor::OnDone), 0);
  Frame();
  // Stopping with true applies the end state, rotation 1, which the loop itself does not reach. It
  // is still no completion: neither callback nor signal follows.
  Manager()->Stop(&node, true);
  EXPECT_FLOAT_EQ(node.GetRotation(), 1.0f);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(Manager()->CountPlaying(), 0u);
}

TEST_F(ManagerTest, TwoRecordsOnOneNodeRunItsClockTwiceAsFast) {
  Settle();
  const std::int32_t turn = Register({Rotation(0, 1)});
  auto* move = new AnimPosition();
  move->AddKey(0, vector2(0.0f, 0.0f));
  move->AddKey(1, vector2(10.0f, 0.0f));
  const std::int32_t slide = Register({move});
  Actor node("n");
  node.SetDuration(2.0f);
  Manager()->Play(static_cast<std::uint32_t>(turn), &node, Cb(&Actor::OnDone), 0);
  Manager()->Play(static_cast<std::uint32_t>(slide), &node, Cb(&Actor::OnDone), 0);
  float* left = nullptr;
  node.GetClock(left);
  // The clock belongs to the node and not to the record, so each of the two Play calls took a step
  // off it.
  EXPECT_EQ(*left, 2.0f - 2 * kDt);
  Frame();
  EXPECT_EQ(*left, 2.0f - 4 * kDt);
  // The turn is applied with 2 steps gone, 2 x kDt of 2 s, so progress kDt. Its own step follows,
  // and the slide then sees 3 steps gone, which is progress 1.5 x kDt.
  EXPECT_EQ(node.GetRotation(), kDt);            // 2 steps of 2 s gone
  EXPECT_EQ(node.GetPosition().x, 10 * 1.5f * kDt);  // 3 steps
  int frames = 1;
  while (g_log.empty() && frames < 40) {
    Frame();
    ++frames;
  }
  // The 2 s are 32 steps. Play took 2 and each frame takes 2, so the clock is empty after frame 15
  // and both records complete in frame 16.
  EXPECT_EQ(frames, 16);  // 2 s of clock in 1 s
  EXPECT_EQ(g_log, (Strings{"callback n", "complete n", "callback n", "complete n"}));
}

TEST_F(ManagerTest, AStopInACallbackHandlesEveryRecordOnceAFrame) {
  Settle();
  const std::int32_t id = Register({Rotation(0, 1)});
  Actor a("a"), b("b"), c("c"), d("d");
  // The callback of a removes b's record while the manager is still walking its records. Those of
  // c and d come earlier in the order of play and must be neither skipped nor handled twice in
  // that frame.
  a.victim = &b;
  // Play's own step uses up this whole clock, so a completes in the very first frame.
  a.SetDuration(kDt);
  b.SetDuration(5.0f);
  c.SetDuration(5.0f);
  d.SetDuration(1.0f);
  const auto uid = static_cast<std::uint32_t>(id);
  Manager()->Play(uid, &c, Cb(&Actor::OnDone), 2.5f * kDt);  // waits
  Manager()->Play(uid, &d, Cb(&Actor::OnDone), 0);      // runs
  Manager()->Play(uid, &a, Cb(&Actor::OnDoneStop), 0);  // ends now, stops b
  Manager()->Play(uid, &b, Cb(&Actor::OnDone), 0);
  float *leftC = nullptr, *leftD = nullptr;
  c.GetClock(leftC);
  d.GetClock(leftD);
  const float dBefore = *leftD;

  Frame();
  EXPECT_EQ(g_log, (Strings{"callback a", "complete a"}));
  EXPECT_EQ(*leftD, dBefore - kDt);  // one step, not two
  EXPECT_EQ(Manager()->CountPlaying(), 2u);
  // c's delay shrank once: 1.5 steps left, so it waits two more frames.
  Frame();
  Frame();
  // The delay went from 2.5 steps to 1.5, 0.5 and then below 0 over three frames, and the clock
  // starts in the fourth. Had it shrunk twice in the first frame, the clock would already have
  // moved here.
  EXPECT_EQ(*leftC, 5.0f - kDt);  // only Play's own step so far
  Frame();
  EXPECT_EQ(*leftC, 5.0f - 2 * kDt);
  EXPECT_EQ(g_log.size(), 2u);  // b never completes
}

TEST_F(ManagerTest, ACallbackStartingTheSameAnimationKeepsItsState) {
  Settle();
  auto* sort = new AnimSort();
  sort->AddKey(0, 3);
  const std::int32_t id = Register({sort});
  Actor node("n");
  // The same track then has an old record that is ending and a new one that is starting on one
  // node, and both go by the same state. Clearing up after the old record must not take it from
  // the new one.
  node.replay = id;
  node.SetDuration(kDt);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, Cb(&Actor::OnDoneReplay), 0);
  ASSERT_NE(node.GetAnimState(sort), nullptr);
  Frame();
  // The replay, started from the callback, was reached in the same walk.
  EXPECT_EQ(g_log, (Strings{"callback n", "complete n"}));
  EXPECT_EQ(Manager()->CountPlaying(&node), 1u);
  EXPECT_NE(node.GetAnimState(sort), nullptr);
  // SetLayer on the probe only notes the call, so the state still holds the 3 from the track's
  // key.
  node.calls.clear();
  node.SetLayer(0, false, false);
  auto* state = static_cast<AnimSortState*>(node.GetAnimState(sort));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->last, 3);
}

TEST_F(ManagerTest, AClockOfNoLengthCompletesAtOnce) {
  Settle();
  const std::int32_t id = Register({Rotation(0, 2)});
  Actor node("n");
  // With no length the progress would be 0 / 0, so it counts as 1 and the end state shows inside
  // the call. Completion still waits for the next frame, and without a callback only the signal is
  // logged.
  node.PlayAnimation(id, 0.0f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 2.0f);  // shown at progress 1, not 0 / 0
  Frame();
  EXPECT_EQ(g_log, Strings{"complete n"});
  EXPECT_EQ(Manager()->CountPlaying(), 0u);
}

TEST_F(ManagerTest, AnUnknownIdStillPlaysOutTheClock) {
  Settle();
  Actor node("n");
  node.SetDuration(4 * kDt);
  // No animation has this id, yet a record is made, so whoever waits for the completion still gets
  // it.
  Manager()->Play(42, &node, Cb(&Actor::OnDone), 0);
  EXPECT_EQ(Manager()->CountPlaying(), 1u);
  for (int i = 0; i < 4; ++i) Frame();  // without tracks Play does not step the clock
  EXPECT_TRUE(g_log.empty());
  // Four frames take the four steps and the fifth finds the clock empty. A known animation would
  // be done one frame sooner, because Play takes the first step.
  Frame();
  EXPECT_EQ(g_log, (Strings{"callback n", "complete n"}));
  Manager()->Play(42, nullptr, nullptr, 0);  // no node: nothing
  EXPECT_EQ(Manager()->CountPlaying(), 0u);
}

TEST_F(ManagerTest, TargetsAreFoundByNameBelowThePlayedNode) {
  Settle();
  const std::int32_t id =
      Register({Rotation(0, 1, "btn"), Rotation(0, 2), Rotation(0, 3, "missing"), Rotation(0, 4, "pa")});
  TrackProbe top("top");
  auto* btnLong = new TrackProbe("btn_long");
  auto* btn = new TrackProbe("btn");
  auto* panel = new TrackProbe("panel");
  // The longer name is attached first, so a search that took the first prefix match would turn the
  // wrong node.
  btnLong->SetParent(&top);
  btn->SetParent(&top);
  panel->SetParent(&top);
  top.SetDuration(1.0f);
  Manager()->Play(static_cast<std::uint32_t>(id), &top, nullptr, 0);
  for (int i = 0; i < 5; ++i) Frame();
  // Play showed progress 0 and each of the five frames added 1/16. The track for the missing name
  // finds no node and does not hold up the others.
  const float p = 5 * kDt;
  EXPECT_EQ(btn->GetRotation(), p);  // exact match before prefix
  EXPECT_FLOAT_EQ(btnLong->GetRotation(), 0.0f);
  EXPECT_EQ(top.GetRotation(), 2 * p);
  EXPECT_EQ(panel->GetRotation(), 4 * p);  // by prefix
}

TEST_F(ManagerTest, ADyingNodeStopsItsAnimationsAndLeavesTheTargets) {
  Settle();
  const std::int32_t id = Register({Rotation(0, 1, "child"), Rotation(0, 2)});
  auto* top = new Actor("top");
  auto* child = new TrackProbe("child");
  child->SetParent(top);
  auto* other = new Actor("other");
  top->SetDuration(1.0f);
  other->SetDuration(1.0f);
  Manager()->Play(static_cast<std::uint32_t>(id), top, Cb(&Actor::OnDone), 0);
  Manager()->Play(static_cast<std::uint32_t>(id), other, Cb(&Actor::OnDone), 0);
  Frame();

  // The record keeps running for its remaining target, so a deleted node has to drop out of it or
  // the next frame would write to freed memory.
  delete child;  // a target of top's record
  Frame();
  // Two frames give progress 2 x kDt on a track from 0 to 2.
  EXPECT_EQ(top->GetRotation(), 2 * 2 * kDt);  // the other track goes on
  // Deleting the played node ends its record without a callback or signal; only the one on the
  // other node is left.
  delete top;
  EXPECT_EQ(Manager()->CountPlaying(), 1u);
  for (int i = 0; i < 16; ++i) Frame();
  EXPECT_EQ(g_log, (Strings{"callback other", "complete other"}));
  delete other;
}

TEST_F(ManagerTest, ANodeDestroyedByItsCallbackIsNotAnnounced) {
  Settle();
  const std::int32_t id = Register({Rotation(0, 1)});
  auto* doomed = new Actor("doomed");
  Actor after("after");
  doomed->SetDuration(kDt);
  after.SetDuration(kDt);
  Manager()->Play(static_cast<std::uint32_t>(id), doomed, Cb(&Actor::OnDoneDie), 0);
  Manager()->Play(static_cast<std::uint32_t>(id), &after, Cb(&Actor::OnDone), 0);
  // Both clocks are empty after Play, so both records end in this frame. After the callback the
  // first node's address is no longer valid, so it is not signalled, and the walk has to go on to
  // the second record.
  Frame();
  EXPECT_EQ(g_log, (Strings{"callback doomed", "callback after", "complete after"}));
}

TEST_F(ManagerTest, AnEventAtTheEndOfALoopIsNeverEmitted) {
  Settle();
  std::vector<std::int32_t> fired;
  SignalConnection events;
  events.Connect(GetSignal(SIGNAL_ANIMATION_EVENT),
                 [&fired](SignalValue v) { fired.push_back(static_cast<std::int32_t>(v)); });
  auto* ev = new AnimEvent();
  ev->AddKey(0.0f, 1);
  ev->AddKey(1.0f, 9);
  const std::int32_t id = Register({ev}, "loop", true);
  TrackProbe node("n");
  // 0.3 s is 4.8 frames, so 20 frames go round about four times. A loop is not applied at progress
  // 1, where the 9 sits, and the event at 0 comes out just once over all the rounds.
  node.SetDuration(0.3f);
  Manager()->Play(static_cast<std::uint32_t>(id), &node, nullptr, 0);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(fired, std::vector<std::int32_t>{1});
}

TEST_F(ManagerTest, EventNamesAndSignals) {
  const std::string log = testenv::MakeTempDir("events") + "/log.txt";
  SetLogPath(log.c_str());
  AnimationManager* m = Manager();
  EXPECT_EQ(m->FindEventValue("event1", "f.xml"), 0);  // no table yet
  // The entry with the null name ends the table, so its 5 is not a value that can be found.
  static const AnimEventName table[] = {{"null", 0}, {"event1", 1}, {"big", 77}, {nullptr, 5}};
  m->SetEventTable(table);
  EXPECT_EQ(m->FindEventValue("event1", "f.xml"), 1);
  EXPECT_EQ(m->FindEventValue("big", "f.xml"), 77);
  // Names are matched by case. A miss returns 0, the same as the entry for "null", so only the log
  // line tells the two apart.
  EXPECT_EQ(m->FindEventValue("Big", "xx"), 0);
  EXPECT_EQ(m->FindEventValue(nullptr, "xx"), 0);
  const std::string text = testenv::ReadFile(log);
  // This line comes from the lookup made before the table was set; the later one found the name
  // and logged nothing.
  EXPECT_NE(text.find("Animation event:event1 not defined in file:f.xml\n"), std::string::npos);
  EXPECT_NE(text.find("Animation event:Big not defined in file:xx\n"), std::string::npos);
  EXPECT_EQ(text.find("Animation event:big "), std::string::npos);
  SetLogPath("");

  std::vector<SignalValue> got;
  SignalConnection events;
  events.Connect(GetSignal(SIGNAL_ANIMATION_EVENT), [&got](SignalValue v) { got.push_back(v); });
  // Both calls emit directly, with nothing playing. They use separate signals: the event handler
  // sees the 77 alone and the fixture's handler only the node.
  m->EmitEvent(77);
  TransformNode node("n");
  m->EmitComplete(&node);
  EXPECT_EQ(got, std::vector<SignalValue>{77u});
  EXPECT_EQ(g_log, Strings{"complete n"});
}

}  // namespace
