// The track kinds applied to recording nodes, their state blocks, the chain
// operations over target arrays and the type table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/SignalManager.h"
#include "framework/Singleton.h"
#include "render/motion/AnimAlpha.h"
#include "render/motion/AnimAlphaRef.h"
#include "render/motion/AnimColor.h"
#include "render/motion/AnimEvent.h"
#include "render/motion/AnimModulatePosition.h"
#include "render/motion/AnimMorph.h"
#include "render/motion/AnimParticle.h"
#include "render/motion/AnimPosition.h"
#include "render/motion/AnimRotation.h"
#include "render/motion/AnimScale.h"
#include "render/motion/AnimShow.h"
#include "render/motion/AnimSort.h"
#include "render/motion/AnimSpecial.h"
#include "render/motion/AnimTypeTable.h"
#include "render/particles/IParticleEmitter.h"
#include "render/motion/UpdateTN.h"
#include "tests/render/TrackProbe.h"

using math::vector2;
using motiontest::TrackProbe;
using Strings = std::vector<std::string>;

namespace {

// Applies the animation tracks to recording nodes and compares the calls and values they leave
// behind. Most tests build a track with Make, which adds the keys and calls End, then Apply
// samples it at a time and writes to the node. Sort, event and particle tracks also keep a state
// block on the node, found by the track's address, so InitState has to run before Apply has an
// effect. The later tests walk linked tracks over a target array and compare the type table with
// its expected order.
class TrackTest : public ::testing::Test {
 protected:
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }
  // Signal 11's values as they come.
  void ListenToEvents() {
    // The callback writes to fired through this. events_ is declared after fired, so it is
    // destroyed first and the connection ends while the vector still exists.
    events_.Connect(GetSignal(SIGNAL_ANIMATION_EVENT),
                    [this](SignalValue v) { fired.push_back(static_cast<std::int32_t>(v)); });
  }
  std::vector<std::int32_t> fired;

 private:
  SignalConnection events_;
};

// Returns a track the caller owns. Interpolation is set before End, so End sees the finished
// track, and callers need no further setup except InitState for tracks that keep state.
template <class Track, class T>
Track* Make(std::initializer_list<std::pair<float, T>> keys, bool step = false) {
  auto* track = new Track();
  for (const auto& k : keys) track->AddKey(k.first, k.second);
  if (step) track->SetInterpolation(Animation::INTERPOLATION_STEP);
  track->End(nullptr);
  return track;
}

TEST_F(TrackTest, TransformTracksSetTheNodeByTheirMode) {
  TrackProbe node;
  std::unique_ptr<Animation> pos(Make<AnimPosition, vector2>({{0.0f, {0.0f, 0.0f}}, {1.0f, {10.0f, 20.0f}}}));
  // Halfway between (0,0) and (10,20) the linear result is (5,10).
  pos->Apply(0.5f, &node);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 5);
  EXPECT_FLOAT_EQ(node.GetPosition().y, 10);

  std::unique_ptr<Animation> stepped(
      Make<AnimPosition, vector2>({{0.0f, {0.0f, 0.0f}}, {1.0f, {10.0f, 20.0f}}}, true));
  // A stepped track holds the earlier key until the next one is reached: at 0.99 x is still 0,
  // where linear interpolation would give 9.9.
  stepped->Apply(0.99f, &node);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 0);

  std::unique_ptr<Animation> turn(Make<AnimRotation, float>({{0.0f, 0.0f}, {1.0f, 3.0f}}));
  turn->Apply(1.0f / 3.0f, &node);
  EXPECT_FLOAT_EQ(node.GetRotation(), 1.0f);
  EXPECT_TRUE(node.HasRotationOrScale());

  std::unique_ptr<Animation> grow(Make<AnimScale, vector2>({{0.0f, {1.0f, 1.0f}}, {1.0f, {3.0f, 2.0f}}}));
  grow->Apply(0.5f, &node);
  EXPECT_FLOAT_EQ(node.GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(node.GetScale().y, 1.5f);

  // The modulated position goes to the node's mover; without one, nowhere.
  std::unique_ptr<Animation> along(Make<AnimModulatePosition, vector2>({{0.0f, {0.5f, 0.0f}}}));
  // With no mover yet, the modulated position has nothing to act on, so (1,1) has to survive the
  // next Apply.
  node.SetPosition(vector2(1.0f, 1.0f));
  along->Apply(0.5f, &node);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 1.0f);
  node.SetPosition(vector2(0.0f, 0.0f));
  // The path runs from (0,0) to (0,8). The key is (0.5, 0), yet y becomes 4, so its x is the
  // fraction of the whole path and not a factor for x alone.
  node.GetOrCreateUpdater()->MoveTo(vector2(0.0f, 8.0f));
  along->Apply(0.5f, &node);
  EXPECT_FLOAT_EQ(node.GetPosition().y, 4.0f);
}

TEST_F(TrackTest, TracksWithoutKeysLeaveTheirTargetAlone) {
  TrackProbe node;
  node.SetPosition(vector2(3.0f, 4.0f));
  node.SetInheritColor(true, false);
  // Empty tracks go through the full sequence of End, InitState and Apply. A track that wrote a
  // default value here would move the node, flag a rotation or scale, cut colour inheritance or
  // hide it.
  std::vector<Animation*> tracks = {new AnimPosition, new AnimRotation, new AnimScale,
                                    new AnimColor,    new AnimAlpha,    new AnimAlphaRef,
                                    new AnimShow,     new AnimSort,     new AnimParticle,
                                    new AnimMorph(2), new AnimSpecial(1)};
  for (Animation* t : tracks) {
    t->End(nullptr);
    t->InitState(&node);
    t->Apply(0.5f, &node);
  }
  EXPECT_FLOAT_EQ(node.GetPosition().x, 3.0f);
  EXPECT_FALSE(node.HasRotationOrScale());
  EXPECT_TRUE(node.InheritsColor());
  EXPECT_TRUE(node.IsActive());
  // The morph still brackets its (no) points.
  EXPECT_EQ(node.calls, (Strings{"begin 2", "end"}));
  for (Animation* t : tracks) {
    // State is looked up by the track's address, so it is released while the track still exists,
    // before the delete.
    t->ReleaseState(&node);
    delete t;
  }
}

TEST_F(TrackTest, ColorTracksDecideTheirModeFromTheKeys) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> keys;
    // Expected mode: 1 when alpha alone varies, 2 when alpha and colour both vary, otherwise 0. In
    // "both" the alpha changes between the first two keys and the colour between the last two, so
    // the decision has to span all keys and not a single pair.
    int mode;
  } cases[] = {
      {"alpha only", {0xFF112233u, 0x80112233u, 0x00112233u}, 1},
      {"equal", {0xFF112233u, 0xFF112233u}, 0},
      {"colour only", {0xFF112233u, 0xFF445566u}, 0},
      {"both", {0xFF112233u, 0x80112233u, 0x80445566u}, 2},
      {"one key", {0x80112233u}, 0},
      {"none", {}, 0},
  };
  for (const Case& c : cases) {
    AnimColor track;
    for (std::size_t i = 0; i < c.keys.size(); ++i) track.AddKey(static_cast<float>(i), c.keys[i]);
    track.End(nullptr);
    EXPECT_EQ(track.GetColorMode(), c.mode) << c.what;
  }
  // A mode the file gave stays.
  AnimColor given;
  // These keys differ in alpha alone, which would give mode 1 if End worked it out. A mode set
  // beforehand has to survive End.
  given.SetColorMode(AnimColor::MODE_ALL);
  given.AddKey(0, 0xFF000000u);
  given.AddKey(1, 0x00000000u);
  given.End(nullptr);
  EXPECT_EQ(given.GetColorMode(), AnimColor::MODE_ALL);
}

TEST_F(TrackTest, ColorTrackStopsTheNodeFollowingItsParent) {
  TrackProbe node;
  auto* child = new TrackProbe;
  child->SetParent(&node);
  node.SetInheritColor(true, true);
  std::unique_ptr<AnimColor> track(
      Make<AnimColor, std::uint32_t>({{0.0f, 0xFF000000u}, {1.0f, 0x00FFFFFFu}}));
  // Alpha falls from 255 to 0 while each colour channel rises from 0 to 255, so all four are 127.5
  // at the midpoint, cut to 7F. Both parts vary, hence mode 2.
  track->Apply(0.5f, &node);
  EXPECT_EQ(node.calls, Strings{"color 7F7F7F7F 2"});
  EXPECT_FALSE(node.InheritsColor());
  EXPECT_TRUE(child->InheritsColor());
}

TEST_F(TrackTest, AlphaTrackFadesWithoutBlackeningTheColour) {
  TrackProbe model;
  model.color = 0xFF336699u;
  std::unique_ptr<Animation> fade(
      Make<AnimAlpha, std::uint32_t>({{0.0f, 0xFFFFFFFFu}, {1.0f, 0x00FFFFFFu}}));
  // The track passes zero colour bits with mode 1, although its keys hold FFFFFF. The mode makes
  // the node take the alpha alone, so 336699 stays and FF becomes 7F.
  fade->Apply(0.5f, &model);
  EXPECT_EQ(model.calls, Strings{"color 7F000000 1"});
  EXPECT_EQ(model.color, 0x7F336699u);
  fade->Apply(1.0f, &model);
  EXPECT_EQ(model.color, 0x00336699u);
}

TEST_F(TrackTest, AlphaRefSetsAlphaTestBlending) {
  TrackProbe node;
  // The value lands in the top byte of the blend word while the low byte stays 05: 127.5 gives 7F,
  // 255 gives FF and the fixed 128 gives 80.
  std::unique_ptr<Animation> track(Make<AnimAlphaRef, std::int32_t>({{0.0f, 0}, {1.0f, 255}}));
  track->Apply(0.5f, &node);  // 127.5 truncated
  track->Apply(1.0f, &node);
  std::unique_ptr<Animation> fixed(Make<AnimAlphaRef, std::int32_t>({{0.0f, 128}}));
  // A single key supplies its value at any time, here 0.3 although the key sits at 0.
  fixed->Apply(0.3f, &node);
  EXPECT_EQ(node.calls, (Strings{"blend 7F000005", "blend FF000005", "blend 80000005"}));
}

TEST_F(TrackTest, ShowTrackHidesAndShowsOnlyOnZeroAndOne) {
  TrackProbe node;
  std::unique_ptr<Animation> hide(Make<AnimShow, std::int32_t>({{0.0f, 1}, {1.0f, 0}}));
  // Between the keys the node has to stay visible. Cutting an interpolated 0.5 to an integer would
  // give 0 and hide it too early.
  for (float t : {0.0f, 0.5f, 0.999f}) {
    hide->Apply(t, &node);
    EXPECT_TRUE(node.IsActive()) << t;
  }
  hide->Apply(1.0f, &node);
  EXPECT_FALSE(node.IsActive());
  std::unique_ptr<Animation> other(Make<AnimShow, std::int32_t>({{0.0f, 2}}));
  // The value 2 is neither hide nor show, so the node keeps the hidden state left by the previous
  // track.
  other->Apply(0.5f, &node);
  EXPECT_FALSE(node.IsActive());
  std::unique_ptr<Animation> show(Make<AnimShow, std::int32_t>({{0.0f, 0}, {1.0f, 1}}));
  show->Apply(0.5f, &node);
  EXPECT_FALSE(node.IsActive());
  show->Apply(1.0f, &node);
  EXPECT_TRUE(node.IsActive());
}

TEST_F(TrackTest, SortTrackSetsTheLayerOnlyWhenItChanges) {
  TrackProbe node;
  std::unique_ptr<Animation> sort(Make<AnimSort, std::int32_t>({{0.0f, 5}, {0.5f, 9}}));
  sort->Apply(0.1f, &node);  // no state: not applied
  EXPECT_TRUE(node.calls.empty());
  sort->InitState(&node);
  sort->Apply(0.1f, &node);
  // The state remembers the last layer, so a second sample of 5 makes no call. Keys are held, not
  // blended: a linear value at 0.2 would be 6.6.
  sort->Apply(0.2f, &node);
  EXPECT_EQ(node.calls, Strings{"layer 5 lowest recursive"});
  sort->Apply(0.7f, &node);
  // Going back in time is a change like any other, so layer 5 is set again.
  sort->Apply(0.0f, &node);
  EXPECT_EQ(node.calls, (Strings{"layer 5 lowest recursive", "layer 9 lowest recursive",
                                 "layer 5 lowest recursive"}));
  sort->ReleaseState(&node);
  EXPECT_EQ(node.GetAnimState(sort.get()), nullptr);
}

TEST_F(TrackTest, EventTrackEmitsEachKeyOnceAsItIsPassed) {
  ListenToEvents();
  TrackProbe node;
  std::unique_ptr<Animation> events(Make<AnimEvent, std::int32_t>({{0.5f, 1}, {0.8f, 2}}));
  events->Apply(0.0f, &node);  // no state
  EXPECT_TRUE(fired.empty());
  events->InitState(&node);
  // The first key fires on the first Apply with state, even though time 0 lies before its 0.5.
  events->Apply(0.0f, &node);
  EXPECT_EQ(fired, std::vector<std::int32_t>{1});  // the first key at once
  events->Apply(0.6f, &node);
  EXPECT_EQ(fired, std::vector<std::int32_t>{1});
  // Time 1.0 is past the last key at 0.8, so the pending key 2 fires. The samples at 1.5 and 1.0
  // that follow add nothing.
  events->Apply(1.0f, &node);
  EXPECT_EQ(fired, (std::vector<std::int32_t>{1, 2}));
  events->Apply(1.5f, &node);
  events->Apply(1.0f, &node);
  EXPECT_EQ(fired.size(), 2u);
  // Wound back: nothing until a later key is passed again.
  events->Apply(0.1f, &node);
  // Winding back to 0.1 returns to the first key, and 0.6 still belongs to it, so nothing fires.
  // Only 0.9 passes the key at 0.8 again.
  events->Apply(0.6f, &node);
  EXPECT_EQ(fired.size(), 2u);
  events->Apply(0.9f, &node);
  EXPECT_EQ(fired, (std::vector<std::int32_t>{1, 2, 2}));
}

TEST_F(TrackTest, EventTrackPastTheEndEmitsEveryRemainingKey) {
  ListenToEvents();
  TrackProbe node;
  std::unique_ptr<AnimEvent> events(
      Make<AnimEvent, std::int32_t>({{0.0f, 4}, {0.3f, 5}, {0.6f, 6}, {1.0f, 7}}));
  // Times before the first key give index 0, and a time exactly on a key gives that key. Past the
  // last key the result is the key count, 4, which is one beyond the last valid index.
  EXPECT_EQ(events->KeyIndexAt(-0.5f), 0);
  EXPECT_EQ(events->KeyIndexAt(0.45f), 1);
  EXPECT_EQ(events->KeyIndexAt(1.0f), 3);
  EXPECT_EQ(events->KeyIndexAt(1.01f), 4);
  events->InitState(&node);
  events->Apply(0.1f, &node);
  // The jump from 0.1 to 2.0 skips three keys, and they still fire in order: 5, 6, 7.
  events->Apply(2.0f, &node);
  EXPECT_EQ(fired, (std::vector<std::int32_t>{4, 5, 6, 7}));
}

struct Emitter : IParticleEmitter {
  int stops = 0;
  void Stop() override { ++stops; }
};

TEST_F(TrackTest, ParticleTrackStopsItsEmitterOnANegativeValue) {
  TrackProbe node;
  Emitter emitter;
  std::unique_ptr<AnimParticle> track(Make<AnimParticle, std::int32_t>({{0.0f, 1}, {0.5f, -1}, {0.8f, 2}}));
  // The emitter is stored in the node's state block, so there is nowhere to put it before
  // InitState and the call reports false.
  EXPECT_FALSE(track->SetEmitter(&node, &emitter));  // no state yet
  track->InitState(&node);
  auto* state = static_cast<AnimParticleState*>(node.GetAnimState(track.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->emitter, nullptr);
  EXPECT_EQ(state->last, -1);
  ASSERT_TRUE(track->SetEmitter(&node, &emitter));
  // The key value 1 is held: blending towards -1 would give 0.6 here, but last becomes 1.
  track->Apply(0.1f, &node);
  EXPECT_EQ(emitter.stops, 0);
  EXPECT_EQ(state->last, 1);
  // A negative value stops the emitter and then clears the pointer, so a later negative key cannot
  // stop it a second time.
  track->Apply(0.6f, &node);
  EXPECT_EQ(emitter.stops, 1);
  EXPECT_EQ(state->emitter, nullptr);
  track->Apply(0.9f, &node);
  track->Apply(0.6f, &node);  // negative again, but the emitter is gone
  EXPECT_EQ(emitter.stops, 1);
}

TEST_F(TrackTest, MorphTrackMovesTheVerticesThatHaveKeys) {
  TrackProbe node;
  // Valid vertex indices are 0 to 2. Keys for 3 and -1 are dropped, and vertex 1, having no keys,
  // gets no point call although the count passed to begin is still 3.
  AnimMorph morph(3);
  morph.AddVertexKey(0.0f, 0, vector2(0.0f, 0.0f));
  morph.AddVertexKey(1.0f, 0, vector2(10.0f, 20.0f));
  morph.AddVertexKey(0.0f, 2, vector2(5.0f, 5.0f));
  morph.AddVertexKey(0.0f, 3, vector2(1.0f, 1.0f));   // past the count
  morph.AddVertexKey(0.0f, -1, vector2(1.0f, 1.0f));  // before it
  EXPECT_EQ(morph.GetVertexCurve(1), nullptr);
  EXPECT_EQ(morph.GetVertexCurve(3), nullptr);
  morph.Apply(0.5f, &node);
  EXPECT_EQ(node.calls, (Strings{"begin 3", "point 0 5 10", "point 2 5 5", "end"}));
  // A negative count is taken as zero.
  EXPECT_EQ(AnimMorph(-4).GetVertexCount(), 0);
}

TEST_F(TrackTest, SpecialTrackHandsKindOneItsValue) {
  TrackProbe node;
  AnimSpecial one(1);
  one.Apply(0.5f, &node);  // no curve yet
  EXPECT_EQ(one.GetCurve(), nullptr);
  // The keys are added latest first. The value 3 at 0.5, midway between 2 and 4, requires them to
  // be ordered by time.
  one.AddKey(1.0f, 4.0f);
  one.AddKey(0.0f, 2.0f);
  one.End(nullptr);
  one.Apply(0.5f, &node);
  AnimSpecial other(2);
  other.AddKey(0.0f, 1.0f);
  // Kind 2 has a key as well but makes no call, so the single recorded call comes from kind 1.
  other.Apply(0.5f, &node);
  EXPECT_EQ(node.calls, Strings{"special 1 3"});
}

TEST_F(TrackTest, ChainOperationsSkipMissingTargets) {
  TrackProbe a("a"), b("b");
  auto* sortA = Make<AnimSort, std::int32_t>({{0.0f, 1}});
  auto* sortB = Make<AnimSort, std::int32_t>({{0.0f, 2}});
  auto* far = Make<AnimSort, std::int32_t>({{0.0f, 3}});
  sortA->SetTargetIndex(0);
  sortB->SetTargetIndex(1);
  far->SetTargetIndex(7);  // past the array
  sortA->SetNext(sortB);
  sortB->SetNext(far);
  // Holding the head is enough, since deleting it also deletes the tracks linked behind it.
  std::unique_ptr<Animation> chain(sortA);

  TransformNode* targets[] = {&a, nullptr};
  // Each track picks its node by target index. Index 1 finds a null entry and index 7 lies beyond
  // the count of 2, so both are skipped while the walk continues along the chain.
  chain->InitStates(targets, 2);
  chain->ApplyToTargets(0.5f, targets, 2);
  EXPECT_EQ(a.calls, Strings{"layer 1 lowest recursive"});
  EXPECT_EQ(b.GetAnimState(sortB), nullptr);
  chain->InitStates(nullptr, 0);
  chain->ApplyToTargets(0.5f, nullptr, 0);

  targets[1] = &b;
  chain->InitStates(targets, 2);
  chain->ApplyToTargets(0.5f, targets, 2);
  EXPECT_EQ(b.calls, Strings{"layer 2 lowest recursive"});
  // The nodes are declared before the chain and outlive it, so their states are released while the
  // tracks are still there.
  chain->ReleaseStates(targets, 2);
  EXPECT_EQ(a.GetAnimState(sortA), nullptr);
  EXPECT_EQ(b.GetAnimState(sortB), nullptr);

  // On one node the whole chain applies, whatever the indices.
  TrackProbe one("one");
  // The three tracks keep separate states on this one node, so each sets its own layer, including
  // the one whose index 7 missed the array.
  chain->InitChainStates(&one);
  chain->ApplyChain(0.5f, &one);
  EXPECT_EQ(one.calls, (Strings{"layer 1 lowest recursive", "layer 2 lowest recursive",
                                "layer 3 lowest recursive"}));
}

TEST_F(TrackTest, NamesAndChainOwnership) {
  // Counts live objects through its constructor and destructor, which shows whether deleting the
  // head frees the whole chain.
  struct Counted : AnimShow {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    ~Counted() override { --*alive; }
  };
  int alive = 0;
  auto* first = new Counted(&alive);
  Animation* tail = first;
  for (int i = 0; i < 1000; ++i) {
    auto* next = new Counted(&alive);
    // SetNext returns nullptr here because nothing followed the tail before.
    EXPECT_EQ(tail->SetNext(next), nullptr);
    tail = next;
  }
  first->SetName("slide");
  first->SetTargetName("btn");
  EXPECT_STREQ(first->GetName(), "slide");
  EXPECT_STREQ(first->GetTargetName(), "btn");
  first->SetTargetName(nullptr);
  EXPECT_EQ(first->GetTargetName(), nullptr);
  EXPECT_FLOAT_EQ(first->GetDuration(), 1.0f);
  EXPECT_EQ(first->GetInterpolation(), Animation::INTERPOLATION_LINEAR);
  EXPECT_FALSE(first->GetLoop());
  EXPECT_EQ(alive, 1001);
  // One delete has to free the head and the 1000 tracks behind it, 1001 in all.
  delete first;
  EXPECT_EQ(alive, 0);
}

TEST_F(TrackTest, TypeTableInItsOrderWithAnEmptyEnd) {
  const char* names[] = {"position", "mod_position", "rotation", "scale", "color",
                         "alpha",    "particle",     "sort",     "event", "alpharef",
                         "morph",    "special",      "show"};
  int n = 0;
  for (const AnimTypeEntry* e = AnimTypeTable; e->create; ++e, ++n) {
    // Stops before names[n] could be read past its 13 entries if the table were longer. The loop
    // itself ends at the entry whose create is null.
    ASSERT_LT(n, 13);
    EXPECT_STREQ(e->name, names[n]);
    EXPECT_EQ(FindAnimType(names[n]), e);
  }
  EXPECT_EQ(n, 13);
  EXPECT_STREQ(AnimTypeTable[13].name, "");
  // Lookup is case-sensitive, and a null name gives no entry instead of being compared.
  EXPECT_EQ(FindAnimType("Position"), nullptr);
  EXPECT_EQ(FindAnimType(""), nullptr);
  EXPECT_EQ(FindAnimType(nullptr), nullptr);
}

}  // namespace
