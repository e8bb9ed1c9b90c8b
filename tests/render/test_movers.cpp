// Node movers and the update list: moves at a speed, deceleration, travel
// times, hold, the path frame of ModulatePosition, timed and move-driven
// animations, callbacks and listeners, and movers coming and going while
// the list is walked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/Singleton.h"
#include "render/motion/AnimModulatePosition.h"
#include "render/motion/AnimPosition.h"
#include "render/motion/AnimRotation.h"
#include "render/scene/TransformNode.h"
#include "render/motion/UpdateList.h"
#include "render/motion/UpdateListener.h"
#include "render/motion/UpdateTN.h"
#include "tests/render/TrackProbe.h"

using math::vector2;

namespace {

// Steps node movers through UpdateList::Update with chosen times and checks where the node, the
// mover and its progress end up. A mover keeps its own position on the path and writes it to the
// node, with any animation put on top, so the two are checked apart. Arrivals and timed ends are
// noted by plain callback functions in g_events, which SetUp empties, and the tests that change
// the list during a walk share g_scene, which must be set before that walk. TearDown destroys the
// singletons, the update list among them, once the test's local nodes are gone.
void ExpectNear(const vector2& got, float x, float y) {
  EXPECT_NEAR(got.x, x, 1e-4f);
  EXPECT_NEAR(got.y, y, 1e-4f);
}

// File-wide because a callback that is a plain function gets nothing but the node.
std::vector<std::string> g_events;

void NoteArrival(TransformNode* n) { g_events.push_back(std::string("arrive ") + n->GetName()); }
void NoteEnd(TransformNode* n) { g_events.push_back(std::string("end ") + n->GetName()); }

// Writes to variables of the test, which must be there as long as it can be called. The destructor
// touches the freed flag and not the vector, so a test may declare the vector after the node. A
// null flag is allowed.
struct Progress : UpdateListener {
  std::vector<float>* seen;
  bool* freed;
  Progress(std::vector<float>* s, bool* f) : seen(s), freed(f) {}
  ~Progress() override {
    if (freed) *freed = true;
  }
  void OnProgress(TransformNode*, float p) override { seen->push_back(p); }
};

class MoverTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }

  // A node at the origin moving to the target with its arrival noted.
  UpdateTN* Mover(TransformNode& node, const vector2& target, float speed) {
    // The first call makes the mover and enters it in the update list; from then on its node's
    // destruction takes it away again.
    UpdateTN* m = node.GetOrCreateUpdater();
    m->SetArrivalCallback(UpdateCallback(&NoteArrival));
    m->SetEndCallback(UpdateCallback(&NoteEnd));
    m->MoveTo(target);
    m->SetSpeed(speed);
    return m;
  }
};

TEST_F(MoverTest, MovesAtItsSpeedAndArrivesOnce) {
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(10, 0), 4);
  EXPECT_FALSE(m->IsIdle());
  UpdateList* list = UpdateList::Instance();
  list->Update(1);
  ExpectNear(node.GetPosition(), 4, 0);
  list->Update(1);
  // At 4 a second the path of 10 reads 4, 8, and then 10: the third step would reach 12 and is cut
  // off at the target.
  ExpectNear(node.GetPosition(), 8, 0);
  EXPECT_TRUE(g_events.empty());
  list->Update(1);
  ExpectNear(node.GetPosition(), 10, 0);
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});
  EXPECT_TRUE(m->IsIdle());
  // An idle mover must not report again, neither in a full step nor in one of no time.
  list->Update(1);
  list->Update(0);
  ExpectNear(node.GetPosition(), 10, 0);
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(MoverTest, TheZeroStepPlacesTheNodeAndReportsAReachedTarget) {
  TransformNode node("n");
  node.SetPosition(vector2(3, 4));
  // The move has no length, but it is not finished until a step runs. The mover remembers (3, 4),
  // so the step of 0 overrides the strange position before it reports.
  UpdateTN* m = Mover(node, vector2(3, 4), 10);  // already there
  node.SetPosition(vector2(50, 50));              // moved by someone else
  UpdateList::Instance()->Update(0);
  ExpectNear(node.GetPosition(), 3, 4);
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});
  EXPECT_TRUE(m->IsIdle());

  // A move under way is only put back on its path by the zero step.
  TransformNode other("o");
  Mover(other, vector2(0, 10), 5);
  UpdateList::Instance()->Update(0.5f);
  // The mover is at 5 * 0.5 = 2.5 on its path. The step of 0 writes that back and neither advances
  // nor arrives.
  other.SetPosition(vector2(9, 9));
  UpdateList::Instance()->Update(0);
  ExpectNear(other.GetPosition(), 0, 2.5f);
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(MoverTest, DecelerationStopsShortOfTheTarget) {
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(10, 0), 4);
  m->SetDecelerationTime(1);
  // The rate is the speed divided by the time: 4 / 1.
  EXPECT_FLOAT_EQ(m->GetDeceleration(), 4);
  // The speed drops before the move is made. With steps of 0.25 it goes 3, 2, 1, 0, which adds
  // 0.75, 0.5, 0.25 and 0 and stops the node at 1.5.
  const float speeds[] = {3, 2, 1, 0};
  const float xs[] = {0.75f, 1.25f, 1.5f, 1.5f};
  for (int i = 0; i < 4; ++i) {
    UpdateList::Instance()->Update(0.25f);
    EXPECT_FLOAT_EQ(m->GetSpeed(), speeds[i]) << i;
    ExpectNear(node.GetPosition(), xs[i], 0);
  }
  // The rate is cleared once the speed is 0. The mover is not idle, since the target was never
  // reached, and a new speed sets it going again.
  EXPECT_FLOAT_EQ(m->GetDeceleration(), 0);
  UpdateList::Instance()->Update(1);
  ExpectNear(node.GetPosition(), 1.5f, 0);
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(m->IsIdle());

  // A step that would turn the speed round ends it at 0 instead.
  m->SetSpeed(4);
  m->SetDecelerationTime(1);
  // 4 - 4 * 2 would be -4 and send the node backward; the speed ends at 0 and the node stays.
  UpdateList::Instance()->Update(2);
  EXPECT_FLOAT_EQ(m->GetSpeed(), 0);
  ExpectNear(node.GetPosition(), 1.5f, 0);
}

TEST_F(MoverTest, NoDecelerationTimeIsIgnored) {
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(10, 0), 4);
  // NaN is neither above nor below 0, so a check for t <= 0 would let it through to the division.
  for (float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    m->SetDecelerationTime(t);
    EXPECT_EQ(m->GetDeceleration(), 0.0f) << t;
  }
  UpdateList::Instance()->Update(1);
  ExpectNear(node.GetPosition(), 4, 0);
  EXPECT_FLOAT_EQ(m->GetSpeed(), 4);
}

// The travel time is length / speed, and the speed changes only when that breaks the limit. For 10
// at speed 1 it is 10: a maximum of 2 raises the speed to 10 / 2 = 5, and a minimum of 20 lowers
// it to 0.5. Limits of 0 or less change nothing and still return the present time. At rest the
// time is infinite, so a maximum starts the move and a minimum leaves it resting.
TEST_F(MoverTest, TravelTimesFitTheSpeed) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float length, speed;
    bool max;
    float t;
    float result, speedAfter;
  } cases[] = {
      {"max shorter", 10, 1, true, 2, 2, 5},
      {"max longer", 10, 1, true, 20, 10, 1},
      {"min shorter", 10, 1, false, 2, 10, 1},
      {"min longer", 10, 1, false, 20, 20, 0.5f},
      {"max of 0", 10, 1, true, 0, 10, 1},
      {"min of 0", 10, 1, false, 0, 10, 1},
      {"max negative", 10, 2, true, -1, 5, 2},
      {"min negative", 10, 2, false, -3, 5, 2},
      {"max at rest", 10, 0, true, 2, 2, 5},
      {"min at rest", 10, 0, false, 2, inf, 0},
      {"max no distance", 0, 3, true, 2, 0, 3},
      // Any time is longer than none: the speed becomes 0 / t.
      {"min no distance", 0, 3, false, 2, 2, 0},
      {"min no distance at rest", 0, 0, false, 2, 2, 0},
  };
  for (const Case& c : cases) {
    TransformNode node("n");
    UpdateTN* m = Mover(node, vector2(0.0f, c.length), c.speed);
    const float got = c.max ? m->SetMaxTravelTime(c.t) : m->SetMinTravelTime(c.t);
    EXPECT_EQ(got, c.result) << c.what;
    EXPECT_FLOAT_EQ(m->GetSpeed(), c.speedAfter) << c.what;
  }
}

// The first number is a share of the path, the second a share of its length to the side, both
// counted from the start. For a path of (dx, dy) the side is (dy, -dx). From (2, 3) to (5, 7) that
// is (4, -3), so (0.5, -0.5) gives (2 + 1.5 - 2, 3 + 2 + 1.5) = (1.5, 6.5).
TEST_F(MoverTest, ModulatePositionPlacesAlongAndAcrossThePath) {
  struct Case {
    vector2 from, to, v;
    float x, y;
  } cases[] = {
      {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.5f, 0.0f}, 0, 5},
      {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.0f, 0.1f}, 1, 0},
      {{0.0f, 0.0f}, {0.0f, 10.0f}, {1.0f, 0.0f}, 0, 10},
      {{2.0f, 3.0f}, {5.0f, 7.0f}, {1.0f, 0.0f}, 5, 7},
      {{2.0f, 3.0f}, {5.0f, 7.0f}, {0.0f, 1.0f}, 6, 0},
      {{2.0f, 3.0f}, {5.0f, 7.0f}, {0.5f, -0.5f}, 1.5f, 6.5f},
      {{10.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.1f}, 7.5f, 1},
  };
  for (const Case& c : cases) {
    TransformNode node("n");
    // Set before the mover is made, so that the path starts here.
    node.SetPosition(c.from);
    UpdateTN* m = node.GetOrCreateUpdater();
    m->MoveTo(c.to);
    node.ModulatePosition(c.v);
    ExpectNear(node.GetPosition(), c.x, c.y);
    // The mover's own position is not moved by it.
    ExpectNear(m->GetPosition(), c.from.x, c.from.y);
  }
}

TEST_F(MoverTest, HoldKeepsTheNodeButNotItsListener) {
  TransformNode node("n");
  std::vector<float> seen;
  UpdateTN* m = Mover(node, vector2(10, 0), 2.5f);
  m->SetListener(new Progress(&seen, nullptr));
  UpdateList::Instance()->Update(1);
  m->SetHold(true);
  UpdateList::Instance()->Update(1);
  UpdateList::Instance()->Update(1);
  ExpectNear(node.GetPosition(), 2.5f, 0);
  m->SetHold(false);
  UpdateList::Instance()->Update(1);
  UpdateList::Instance()->Update(1);
  // A step covers 2.5 / 10 = 0.25 of the path. The two held steps report the same 0.25 again, and
  // after the hold the move goes on from there without making up the lost time.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.5f, 0.75f}));
  ExpectNear(node.GetPosition(), 7.5f, 0);
}

TEST_F(MoverTest, AHeldMoveOfNoLengthHasMadeNoProgress) {
  TransformNode node("n");
  node.SetPosition(vector2(1, 1));
  std::vector<float> seen;
  UpdateTN* m = Mover(node, vector2(1, 1), 2);
  m->SetListener(new Progress(&seen, nullptr));
  // Progress on a path of no length would be 0 / 0. Held, it reports 0 and no arrival; the arrival
  // waits for the first step after the hold.
  m->SetHold(true);
  UpdateList::Instance()->Update(0.5f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 0.0f);
  EXPECT_TRUE(g_events.empty());
  m->SetHold(false);
  UpdateList::Instance()->Update(0.5f);
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});
}

TEST_F(MoverTest, ATimedEndAndAnArrivalInOneStepAreBothReported) {
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(4, 0), 4);
  // The timed part runs for 1 second, and the path of 4 at speed 4 takes 1 second too, so both
  // finish in the second step. The end is reported before the arrival.
  m->SetTimedAnimation(-1, 1.0f);
  UpdateList::Instance()->Update(0.5f);
  EXPECT_TRUE(g_events.empty());
  UpdateList::Instance()->Update(0.5f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"end n", "arrive n"}));
  EXPECT_TRUE(m->IsIdle());
  UpdateList::Instance()->Update(1);
  EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(MoverTest, TimedAnimationFollowsTheClockAndEndsAtItsEndState) {
  auto* turn = new AnimRotation();
  turn->AddKey(0, 0.0f);
  turn->AddKey(1, 2.0f);
  const std::int32_t id = motiontest::Register({turn});
  TransformNode node("n");
  UpdateTN* m = node.GetOrCreateUpdater();
  m->SetEndCallback(UpdateCallback(&NoteEnd));
  std::vector<float> seen;
  // Set before the animation starts, because starting it already reports a progress of 0.
  m->SetListener(new Progress(&seen, nullptr));
  m->SetTimedAnimation(id, 2.0f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 0);  // applied at once, at progress 0
  // Progress is the elapsed time over 2 seconds, and the keys turn that into twice as much
  // rotation: 0.5 / 2 = 0.25 gives 0.5, and 1.5 / 2 = 0.75 gives 1.5.
  UpdateList::Instance()->Update(0.5f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 0.5f);
  UpdateList::Instance()->Update(1.0f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 1.5f);
  // The clock passes the end by half a second. The rotation stops at the last key's 2.0, and the
  // step calls the end callback in place of a progress report, which is why the list below has no
  // 1.
  UpdateList::Instance()->Update(1.0f);
  EXPECT_FLOAT_EQ(node.GetRotation(), 2.0f);
  EXPECT_EQ(g_events, std::vector<std::string>{"end n"});
  EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.25f, 0.75f}));
  float* left = nullptr;
  node.GetClock(left);
  EXPECT_LE(*left, 0.0f);
  UpdateList::Instance()->Update(1.0f);
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(MoverTest, MoveAnimationPositionsAreOffsetsFromThePath) {
  auto* lift = new AnimPosition();
  lift->AddKey(0, vector2(0, 0));
  lift->AddKey(1, vector2(0, 10));
  const std::int32_t id = motiontest::Register({lift});
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(10, 0), 5);
  m->SetMoveAnimation(id);
  EXPECT_EQ(m->GetMoveAnimation(), id);
  // Halfway along, the path gives (5, 0) and the track (0, 5). The sum goes to the node alone; the
  // mover keeps the bare path position, or the offset would build up from step to step.
  UpdateList::Instance()->Update(1);
  ExpectNear(node.GetPosition(), 5, 5);
  ExpectNear(m->GetPosition(), 5, 0);
  UpdateList::Instance()->Update(1);
  ExpectNear(node.GetPosition(), 10, 0);  // arrived: placed at the target
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});
}

TEST_F(MoverTest, ModulatedPositionIsNotOffsetAgain) {
  auto* across = new AnimModulatePosition();
  across->AddKey(0, vector2(0.5f, 0.2f));
  across->AddKey(1, vector2(0.5f, 0.2f));
  const std::int32_t id = motiontest::Register({across});
  TransformNode node("n");
  UpdateTN* m = Mover(node, vector2(10, 0), 2);
  m->SetMoveAnimation(id);
  // The track holds one value, so the node must stand still at 0.5 * (10, 0) + 0.2 * (0, -10) =
  // (5, -2) while the mover advances to 2, 4 and 6. Adding the path position as for AnimPosition
  // would make it drift.
  for (int i = 0; i < 3; ++i) {
    UpdateList::Instance()->Update(1);
    // (0.5 along, 0.2 across) of a path of 10 to the right: across is up.
    ExpectNear(node.GetPosition(), 5, -2);
  }
  ExpectNear(m->GetPosition(), 6, 0);
}

TEST_F(MoverTest, ReparentingKeepingTheWorldKeepsTheWorldTarget) {
  TransformNode scene("scene");
  auto* a = new TransformNode("a");
  auto* b = new TransformNode("b");
  a->SetParent(&scene);
  b->SetParent(&scene);
  a->SetPosition(vector2(100, 0));
  b->SetPosition(vector2(0, 50));
  auto* node = new TransformNode("n");
  node->SetParent(a);
  // The target is local to the parent: (10, 0) under a is (110, 0) in the world.
  Mover(*node, vector2(10, 0), 4);
  UpdateList::Instance()->Update(1);
  ExpectNear(node->GetWorldPosition(), 104, 0);
  // Keeping the world place turns the local position into (104, -50) under b. The target has to be
  // converted along with it, to (110, -50), or the node would head for (10, 50) in the world.
  node->SetParent(b, true);
  ExpectNear(node->GetWorldPosition(), 104, 0);
  UpdateList::Instance()->Update(1);
  ExpectNear(node->GetWorldPosition(), 108, 0);
  UpdateList::Instance()->Update(1);
  ExpectNear(node->GetWorldPosition(), 110, 0);
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});
}

// Movers whose callbacks change the list while it is walked.
struct Scene {
  // The tests delete what is left in here. A callback that deletes a node sets its entry to null,
  // so the final loop passes over it.
  std::vector<TransformNode*> nodes;
  std::vector<std::string> updated;
};
// Read by the callbacks and by Counting, so it is set before the list runs. The scene is a local
// of the test, hence the reset to null at the end.
Scene* g_scene = nullptr;

struct Counting : UpdateListener {
  void OnProgress(TransformNode* n, float) override { g_scene->updated.push_back(n->GetName()); }
};

void DeleteB(TransformNode*) {
  delete g_scene->nodes[1];
  g_scene->nodes[1] = nullptr;
}
// Runs from inside the update of the mover that dies with n, so neither that update nor the walk
// may touch the mover after the call. The entry is cleared first, while n is still a valid pointer
// to compare.
void DeleteSelf(TransformNode* n) {
  for (TransformNode*& p : g_scene->nodes)
    if (p == n) p = nullptr;
  delete n;
}

TEST_F(MoverTest, AMoverDeletedDuringTheWalkIsNotUpdatedAgain) {
  Scene scene;
  g_scene = &scene;
  for (const char* name : {"a", "b", "c"}) {
    auto* n = new TransformNode(name);
    UpdateTN* m = n->GetOrCreateUpdater();
    m->SetListener(new Counting);
    // At speed 1, a arrives in the first step, while b and c are far from their targets and would
    // report progress.
    m->MoveTo(vector2(name[0] == 'a' ? 1 : 100, 0));
    m->SetSpeed(1);
    scene.nodes.push_back(n);
  }
  scene.nodes[0]->GetUpdater()->SetArrivalCallback(UpdateCallback(&DeleteB));
  UpdateList* list = UpdateList::Instance();
  EXPECT_EQ(list->Count(), 3u);
  list->Update(1);  // a arrives (no progress report) and deletes b
  EXPECT_EQ(scene.updated, std::vector<std::string>{"c"});
  EXPECT_EQ(list->Count(), 2u);
  list->Update(1);
  EXPECT_EQ(scene.updated, (std::vector<std::string>{"c", "c"}));

  // A mover whose callback destroys its own node, and so the mover.
  scene.nodes[2]->GetUpdater()->SetEndCallback(UpdateCallback(&DeleteSelf));
  scene.nodes[2]->GetUpdater()->SetArrivalCallback(UpdateCallback(&DeleteSelf));
  // c has gone 2 of its 100, so it is the end after half a second that fires in the next step and
  // deletes it, not the arrival.
  scene.nodes[2]->GetUpdater()->SetTimedAnimation(-1, 0.5f);
  list->Update(1);
  EXPECT_EQ(scene.nodes[2], nullptr);
  EXPECT_EQ(list->Count(), 1u);
  list->Update(1);
  // The entries of b and c are null, and deleting null does nothing. The count of 0 afterward
  // shows that a node takes its mover off the list.
  for (TransformNode* n : scene.nodes) delete n;
  EXPECT_EQ(list->Count(), 0u);
  g_scene = nullptr;
}

// Runs as an arrival callback, so the list grows while it is being walked.
void AddMover(TransformNode*) {
  auto* n = new TransformNode("late");
  UpdateTN* m = n->GetOrCreateUpdater();
  m->SetListener(new Counting);
  m->MoveTo(vector2(0, 100));
  m->SetSpeed(1);
  g_scene->nodes.push_back(n);
}

TEST_F(MoverTest, AMoverAddedDuringTheWalkIsReachedInIt) {
  Scene scene;
  g_scene = &scene;
  auto* first = new TransformNode("first");
  scene.nodes.push_back(first);
  UpdateTN* m = Mover(*first, vector2(1, 0), 1);
  m->SetArrivalCallback(UpdateCallback(&AddMover));
  UpdateList::Instance()->Update(1);
  // The new mover sits behind the one that made it and is reached in the same walk. A walk that
  // fixed its end at the start would miss it.
  EXPECT_EQ(scene.updated, std::vector<std::string>{"late"});
  for (TransformNode* n : scene.nodes) delete n;
  g_scene = nullptr;
}

TEST_F(MoverTest, ListEntriesAndOwnership) {
  UpdateList* list = UpdateList::Instance();
  TransformNode node("n");
  UpdateTN* m = node.GetOrCreateUpdater();
  list->Add(m);  // already listed
  EXPECT_EQ(list->Count(), 1u);
  // The removal takes the entry off but leaves the mover alive with its node, so it can be added
  // again.
  list->Remove(m);
  EXPECT_FALSE(list->Contains(m));
  list->Add(m);  // listed again, as a mover at a freed mover's address would be
  EXPECT_TRUE(list->Contains(m));
  EXPECT_EQ(list->Count(), 1u);

  // Clear deletes the movers and leaves their nodes without one.
  bool freed = false;
  std::vector<float> seen;
  m->SetListener(new Progress(&seen, &freed));
  TransformNode other("o");
  other.GetOrCreateUpdater();
  // The two nodes are locals that outlive their movers here. Their pointers must be null, or the
  // nodes' destructors would go on to use freed movers.
  list->Clear();
  EXPECT_TRUE(freed);
  EXPECT_EQ(node.GetUpdater(), nullptr);
  EXPECT_EQ(other.GetUpdater(), nullptr);
  EXPECT_EQ(list->Count(), 0u);
  list->Update(1);
}

struct Receiver {
  std::vector<std::string> got;
  void OnArrive(TransformNode* n) { got.push_back(n->GetName()); }
};

TEST_F(MoverTest, CallbacksCallTheObjectOrTheFunction) {
  TransformNode node("n");
  UpdateCallback none;
  EXPECT_FALSE(none.IsSet());
  // A callback that is not set can be invoked without a check by the caller.
  none.Invoke(&node);  // nothing

  Receiver r;
  UpdateCallback member(&r, &Receiver::OnArrive);
  EXPECT_TRUE(member.IsSet());
  member.Invoke(&node);
  EXPECT_EQ(r.got, std::vector<std::string>{"n"});

  UpdateCallback function(&NoteArrival);
  function.Invoke(&node);
  EXPECT_EQ(g_events, std::vector<std::string>{"arrive n"});

  // The cast gives the null its type, from which the constructor learns the class. A method
  // without an object counts as not set, so the call does nothing instead of running on null.
  UpdateCallback noObject(static_cast<Receiver*>(nullptr), &Receiver::OnArrive);
  EXPECT_FALSE(noObject.IsSet());
  noObject.Invoke(&node);
}

TEST_F(MoverTest, TheListenerIsOwnedAndReplaced) {
  // Declared outside the block, since the second listener writes its flag only when the node ends
  // with the block. The first is freed at the moment it is replaced.
  bool firstFreed = false, secondFreed = false;
  std::vector<float> seen;
  {
    TransformNode node("n");
    UpdateTN* m = node.GetOrCreateUpdater();
    m->SetListener(new Progress(&seen, &firstFreed));
    m->SetListener(new Progress(&seen, &secondFreed));
    EXPECT_TRUE(firstFreed);
    EXPECT_FALSE(secondFreed);
  }
  EXPECT_TRUE(secondFreed);
}

}  // namespace
