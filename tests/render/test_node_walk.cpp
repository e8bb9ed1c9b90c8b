// The frame's walk of the node tree: the order of rebuilds and collection,
// activity and show-children, inherited alpha, and nodes moved on the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Singleton.h"
#include "render/scene/TransformNode.h"
#include "tests/render/NodeProbe.h"

using math::vector2;
using nodetest::Only;
using nodetest::Probe;

namespace {

class NodeWalkTest : public ::testing::Test {
 protected:
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }
  Probe* Add(const char* name, TransformNode* parent) {
    auto* p = new Probe(name, &log);
    p->SetParent(parent);
    return p;
  }
  std::vector<std::string> log;
};

TEST_F(NodeWalkTest, RebuildsTopDownNewestFirstAndCollectsBottomUpOldestFirst) {
  Probe top("top", &log);
  Probe* a = Add("a", &top);
  Probe* b = Add("b", &top);
  Probe* c = Add("c", &top);
  Add("a1", a);
  Add("b1", b);
  Add("c1", c);
  EXPECT_TRUE(top.Update(nullptr));
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"top", "c", "b", "a", "a1", "b1", "c1"}));
  EXPECT_EQ(Only(log, "C:"), (std::vector<std::string>{"a1", "a", "b1", "b", "c1", "c", "top"}));

  // A second frame rebuilds nothing but collects everything again.
  log.clear();
  top.Update(nullptr);
  EXPECT_TRUE(Only(log, "T:").empty());
  EXPECT_EQ(Only(log, "C:").size(), 7u);

  // Only what moved is rebuilt.
  log.clear();
  b->SetPosition(vector2(1, 0));
  top.Update(nullptr);
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"b", "b1"}));
}

TEST_F(NodeWalkTest, ActivityAndShowChildrenDecideWhatIsCollected) {
  // top > box > {kid (active), off (inactive) > deep}
  struct Case {
    bool boxActive;
    bool boxShows;
    std::vector<std::string> collected;
    bool boxResult;
  };
  const Case cases[] = {
      {true, false, {"kid", "box", "top"}, true},
      {true, true, {"kid", "box", "top"}, true},
      {false, true, {"kid", "top"}, false},  // children still drawn, not the box
      {false, false, {"top"}, false},        // none of its subtree
  };
  for (const Case& c : cases) {
    log.clear();
    Probe top("top", &log);
    Probe* box = Add("box", &top);
    Probe* off = Add("off", box);
    Add("deep", off);
    Add("kid", box);
    off->SetActive(false);
    box->SetActive(c.boxActive);
    box->SetShowChildren(c.boxShows);
    EXPECT_TRUE(top.Update(nullptr));
    EXPECT_EQ(Only(log, "C:"), c.collected) << "active " << c.boxActive << " shows " << c.boxShows;
    EXPECT_EQ(box->Update(nullptr), c.boxResult);
    // An inactive node's own step does not run; only a child's rebuild,
    // which rebuilds the parent first, cleans it.
    EXPECT_EQ(box->IsDirty(), !c.boxActive && !c.boxShows);
    EXPECT_TRUE(off->IsDirty());
  }
}

TEST_F(NodeWalkTest, AnInactiveNodeStillHandsOnToItsSiblings) {
  Probe top("top", &log);
  Add("old", &top);
  Probe* mid = Add("mid", &top);
  Add("new", &top);
  Add("inner", mid);
  mid->SetActive(false);
  top.Update(nullptr);
  EXPECT_EQ(Only(log, "C:"), (std::vector<std::string>{"old", "new", "top"}));

  // With show-children the inactive node's subtree is walked at its place.
  log.clear();
  mid->SetShowChildren(true);
  mid->MarkDirty();
  top.Update(nullptr);
  EXPECT_EQ(Only(log, "C:"), (std::vector<std::string>{"inner", "old", "new", "top"}));
}

TEST_F(NodeWalkTest, ANodeMovedInItsOwnCollectIsDrawnWhereItIs) {
  // A node moved in its own Collect is rebuilt after it, so it is drawn
  // where it now is; one whose Collect answers false is left dirty.
  struct Mover : Probe {
    using Probe::Probe;
    vector2 seen;  // world position reported with the last rebuild
    vector2 to;
    void OnTransformChanged() override {
      Probe::OnTransformChanged();
      seen = GetWorldPosition();
    }
    bool Collect(Gfx* g) override {
      SetPosition(to);
      return Probe::Collect(g);
    }
  };
  Probe top("top", &log);
  top.SetPosition(vector2(100, 0));
  auto* m = new Mover("m", &log);
  m->SetParent(&top);
  m->to = vector2(5, 5);
  top.Update(nullptr);
  EXPECT_FALSE(m->IsDirty());
  EXPECT_EQ(m->seen, vector2(105, 5));
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"top", "m", "m"}));

  log.clear();
  m->to = vector2(7, 7);
  m->collectResult = false;
  top.Update(nullptr);
  EXPECT_TRUE(m->IsDirty());
  EXPECT_EQ(m->seen, vector2(105, 5));
  top.Update(nullptr);  // the next frame's own step catches up
  EXPECT_EQ(m->seen, vector2(107, 7));
}

TEST_F(NodeWalkTest, ANodeMovedByAnotherCollectIsDrawnWhereItIs) {
  // The older sibling collects first and moves the newer one, whose rebuild
  // has already run this frame; its world matrix must not stay stale.
  struct Pusher : Probe {
    using Probe::Probe;
    TransformNode* target = nullptr;
    bool Collect(Gfx* g) override {
      target->SetPosition(vector2(40, 0));
      return Probe::Collect(g);
    }
  };
  Probe top("top", &log);
  auto* pusher = new Pusher("pusher", &log);
  pusher->SetParent(&top);
  Probe* pushed = Add("pushed", &top);
  pusher->target = pushed;
  top.Update(nullptr);
  EXPECT_EQ(Only(log, "C:"), (std::vector<std::string>{"pusher", "pushed", "top"}));
  EXPECT_FALSE(pushed->IsDirty());
  EXPECT_EQ(pushed->GetWorldMatrix().GetTranslation(), vector2(40, 0));
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"top", "pushed", "pusher", "pushed"}));
}

TEST_F(NodeWalkTest, InheritedAlphaFollowsTheParentInTheSameFrame) {
  Probe top("top", &log);
  top.color = 0x80FFFFFFu;
  top.SetInheritColor(false, false);  // the top keeps its own alpha
  Probe* child = Add("child", &top);
  Probe* grandchild = Add("grandchild", child);
  Probe* own = Add("own", &top);
  own->SetInheritColor(false, false);
  own->color = 0x11FFFFFFu;
  child->alphaFactor = 0.5f;
  top.Update(nullptr);
  // 0.5 x 128 = 64; the grandchild takes all of its parent's 64.
  EXPECT_EQ(child->GetColor() >> 24, 64u);
  EXPECT_EQ(grandchild->GetColor() >> 24, 64u);
  EXPECT_EQ(own->GetColor() >> 24, 0x11u);
  EXPECT_EQ(Only(log, "A:"), (std::vector<std::string>{"child", "grandchild"}));

  // Every frame, not only when the transform changed.
  log.clear();
  top.color = 0xFFFFFFFFu;
  top.Update(nullptr);
  EXPECT_EQ(child->GetColor() >> 24, 127u);
  EXPECT_EQ(grandchild->GetColor() >> 24, 127u);
}

TEST_F(NodeWalkTest, ALongSiblingChainDoesNotExhaustTheStack) {
  constexpr int kCount = 200000;
  struct Counter : TransformNode {
    int* collected;
    explicit Counter(int* c) : collected(c) {}
    bool Collect(Gfx*) override {
      ++*collected;
      return true;
    }
  };
  int collected = 0;
  auto top = std::make_unique<Counter>(&collected);
  for (int i = 0; i < kCount; ++i) (new Counter(&collected))->SetParent(top.get());
  top->SetPosition(vector2(1, 2));
  top->Update(nullptr);
  EXPECT_EQ(collected, kCount + 1);
  EXPECT_EQ(top->GetLastChild()->GetWorldPosition(), vector2(1, 2));
  EXPECT_FALSE(top->GetLastChild()->IsDirty());
}

}  // namespace
