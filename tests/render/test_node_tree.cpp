// The node tree: transforms and world matrices, links and child order,
// lookups by name, re-parenting, flags and reference counts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/Singleton.h"
#include "render/device/Gfx.h"
#include "render/scene/NamedPoints.h"
#include "render/scene/TransformNode.h"
#include "render/motion/UpdateTN.h"
#include "tests/render/NodeProbe.h"

using math::vector2;
using nodetest::Only;
using nodetest::Probe;

namespace {

constexpr float kPi = 3.14159265358979f;

// The expected points come from float sine and cosine, where a quarter turn gives a cosine close
// to zero but not exactly zero. An exact comparison would fail on correct results.
void ExpectNear(const vector2& got, float x, float y) {
  EXPECT_NEAR(got.x, x, 1e-4f);
  EXPECT_NEAR(got.y, y, 1e-4f);
}

// Follows the sibling links from the first child, so the names come out in stored order: the child
// linked last is named first.
std::vector<std::string> ChildNames(const TransformNode& n) {
  std::vector<std::string> out;
  for (TransformNode* c = n.GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c->GetName());
  return out;
}

// Newest-first names read forwards, checked against the backward links.
void ExpectLinksConsistent(const TransformNode& n) {
  // Trails one step behind the walk. The first child must have no previous sibling, and whatever
  // the walk ends on must be the last child. With no children the loop is skipped and the last
  // child must be null.
  TransformNode* prev = nullptr;
  for (TransformNode* c = n.GetFirstChild(); c; c = c->GetNextSibling()) {
    EXPECT_EQ(c->GetParent(), &n);
    EXPECT_EQ(c->GetPrevSibling(), prev);
    prev = c;
  }
  EXPECT_EQ(n.GetLastChild(), prev);
}

// The probes write to the log through a pointer, even while they are being destroyed. As a fixture
// member it outlives both the test's local nodes and the tree that goes down with the renderer in
// TearDown.
class NodeTest : public ::testing::Test {
 protected:
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }
  // The renderer's start-up makes the root.
  TransformNode* Root() {
    Gfx* gfx = Gfx::Instance();
    // Init runs only while there is no root, so a second call within a test returns the same tree.
    if (!gfx->GetRoot()) gfx->Init(800, 600, true, 32, false, false);
    return gfx->GetRoot();
  }
  std::vector<std::string> log;
};

TEST_F(NodeTest, NewNodeStartsActiveDirtyInheritingWithOneReference) {
  TransformNode n;
  // 11 is 8 + 2 + 1, one bit for each of the three states checked next as true. The missing 4 is
  // the rotation-and-scale flag.
  EXPECT_EQ(n.GetFlags(), 11u);
  EXPECT_TRUE(n.IsActive());
  EXPECT_TRUE(n.IsDirty());
  EXPECT_TRUE(n.InheritsColor());
  EXPECT_FALSE(n.IsDynamic());
  EXPECT_FALSE(n.GetShowChildren());
  EXPECT_FALSE(n.HasRotationOrScale());
  EXPECT_STREQ(n.GetName(), "");
  // Both calls return the count after the change. It must not reach zero here, because Release
  // would then delete a node that lives on the stack.
  EXPECT_EQ(n.AddRef(), 2);
  EXPECT_EQ(n.Release(), 1);
  ExpectNear(n.GetScale(), 1, 1);
  // Asking for the world position rebuilds the matrix, and that clears the dirty flag. The check
  // that a new node is dirty therefore has to come earlier.
  ExpectNear(n.GetWorldPosition(), 0, 0);
  EXPECT_FALSE(n.IsDirty());
  EXPECT_EQ(n.GetParent(), nullptr);
  EXPECT_EQ(n.GetUpdater(), nullptr);
}

TEST_F(NodeTest, WorldMatrixScalesThenTurnsThenMovesThenTakesTheParent) {
  TransformNode parent("parent");
  // Children are made with new because a parent deletes its children when it dies. Only the top of
  // a tree may be a local variable.
  auto* node = new TransformNode("node");
  node->SetParent(&parent);
  parent.SetPosition(vector2(100, 100));
  node->SetPosition(vector2(10, 0));
  node->SetRotation(kPi / 2);
  node->SetScale(vector2(2, 1));
  // (1, 0) scales to (2, 0), turns to (0, 2), moves to (10, 2) and lands at (110, 102) under the
  // parent. Turning before scaling would give (0, 1) and end at (110, 101), so the numbers tell
  // the two orders apart.
  ExpectNear(vector2(1, 0) * node->GetWorldMatrix(), 110, 102);
  ExpectNear(node->GetWorldPosition(), 110, 100);
  EXPECT_FALSE(node->IsDirty());
  EXPECT_FALSE(parent.IsDirty());  // rebuilt on the way

  // Without flag 4 the stored rotation and scale are not applied.
  node->ClearRotationScale();
  node->MarkDirty();
  // Only the moves are left: (1, 0) + (10, 0) + (100, 100) = (111, 100). The stored angle
  // survives, as the next check shows.
  ExpectNear(vector2(1, 0) * node->GetWorldMatrix(), 111, 100);
  EXPECT_FLOAT_EQ(node->GetRotation(), kPi / 2);
}

TEST_F(NodeTest, RotationFlagPassesDownAtRebuildAndIsNotClearedFromAbove) {
  Probe parent("p", &log);
  auto* child = new Probe("c", &log);
  child->SetParent(&parent);
  parent.SetRotation(0.5f);
  EXPECT_TRUE(parent.HasRotationOrScale());
  EXPECT_FALSE(child->HasRotationOrScale());
  // The child takes the flag over from its parent when its own matrix is rebuilt, not when the
  // parent is turned. Until this call it reports the old state.
  child->GetWorldMatrix();
  EXPECT_TRUE(child->HasRotationOrScale());

  parent.ClearRotationScale();
  parent.MarkDirty();
  child->GetWorldMatrix();
  EXPECT_FALSE(parent.HasRotationOrScale());
  // A rebuild can add the flag from above but does not take it away, so a child keeps it after its
  // parent has lost it.
  EXPECT_TRUE(child->HasRotationOrScale());
  parent.SetRotationOrScale();
  EXPECT_TRUE(parent.HasRotationOrScale());
}

TEST_F(NodeTest, RepeatedMovesCostOneRebuildAndDirtinessReachesTheSubtree) {
  Probe parent("p", &log);
  auto* child = new Probe("c", &log);
  auto* grandchild = new Probe("g", &log);
  child->SetParent(&parent);
  grandchild->SetParent(child);
  // Rebuilding the deepest node rebuilds its dirty ancestors first, so all three are clean. The
  // log is then emptied so that it counts only what the moves below cause.
  grandchild->GetWorldMatrix();
  log.clear();
  EXPECT_FALSE(grandchild->IsDirty());

  parent.SetPosition(vector2(1, 0));
  parent.SetPosition(vector2(2, 0));
  parent.SetPosition(vector2(3, 0));
  EXPECT_TRUE(child->IsDirty());
  EXPECT_TRUE(grandchild->IsDirty());
  ExpectNear(grandchild->GetWorldPosition(), 3, 0);
  // Three moves leave one entry for each node, parents before children, because the rebuild waits
  // until a matrix is asked for and uses the last position.
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"p", "c", "g"}));

  // Flush only clears the flag and reports; it rebuilds nothing.
  log.clear();
  parent.SetPosition(vector2(5, 0));
  parent.Flush();
  EXPECT_EQ(Only(log, "T:"), (std::vector<std::string>{"p"}));
  // The first Flush has already cleared the flag, so this one has nothing to report and the log
  // stays at one entry.
  parent.Flush();
  EXPECT_EQ(Only(log, "T:").size(), 1u);
}

TEST_F(NodeTest, ChildrenAreStoredNewestFirstAndUnlinkCleanly) {
  TransformNode parent("parent");
  auto* a = new TransformNode("item_a");
  auto* b = new TransformNode("b");
  auto* c = new TransformNode("item_c");
  a->SetParent(&parent);
  b->SetParent(&parent);
  c->SetParent(&parent);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"item_c", "b", "item_a"}));
  EXPECT_EQ(parent.GetFirstChild(), c);
  EXPECT_EQ(parent.GetLastChild(), a);
  ExpectLinksConsistent(parent);
  // Both item_c and item_a begin with the pattern. The newer one is met first and wins.
  EXPECT_EQ(parent.FindChild("item", false), c);

  // Moving the middle child joins its neighbours; moving the first one moves
  // the parent's first-child pointer.
  TransformNode other("other");
  b->SetParent(&other);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"item_c", "item_a"}));
  ExpectLinksConsistent(parent);
  c->SetParent(&other);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"item_a"}));
  EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"item_c", "b"}));
  ExpectLinksConsistent(other);

  // Linking again under the same parent makes the node the newest.
  b->SetParent(&other);
  EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"b", "item_c"}));
  ExpectLinksConsistent(other);

  // A child that dies leaves its parent's list.
  delete b;
  EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"item_c"}));
  ExpectLinksConsistent(other);
}

TEST_F(NodeTest, FindChildPatterns) {
  // top
  //  +- panel            (newest)
  //  |   +- btn_ok
  //  |   +- label
  //  +- btn              (oldest)
  TransformNode top("top");
  // The order of linking matters: btn goes in before panel, and label before btn_ok, so the search
  // meets the nodes as panel, btn_ok, label, btn.
  auto* btn = new TransformNode("btn");
  auto* panel = new TransformNode("panel");
  btn->SetParent(&top);
  panel->SetParent(&top);
  auto* label = new TransformNode("label");
  auto* ok = new TransformNode("btn_ok");
  label->SetParent(panel);
  ok->SetParent(panel);

  struct Case {
    const char* name;
    bool exact;
    TransformNode* want;
  };
  // A node is tested first, then its whole subtree, then its older siblings. Without a star the
  // pattern is a prefix, or the full name if exact is set. After a star the rest may stand
  // anywhere in the name, so "*_o" finds btn_ok even with exact set. A lone star leaves an empty
  // rest, which the first node tested already contains.
  const Case cases[] = {
      {"*tn", false, ok},      // the panel's subtree is searched before the older btn
      {"*tn", true, ok},       // a star ignores exact
      {"*_o", true, ok},
      {"btn", false, ok},      // prefix: btn_ok is reached first
      {"btn", true, btn},      // exact: only btn itself
      {"btn_ok", true, ok},
      {"btn_o", true, nullptr},
      {"BTN", false, nullptr},  // case-sensitive
      {"*OK", false, nullptr},
      {"lab", false, label},
      {"top", false, nullptr},  // the node itself is not tested
      {"", false, panel},       // every name begins with ""
      {"*", false, panel},
      {nullptr, false, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(top.FindChild(c.name, c.exact), c.want) << (c.name ? c.name : "(null)") << " exact " << c.exact;
}

TEST_F(NodeTest, LinkUnderItselfOrADescendantIsRefused) {
  Probe top("top", &log);
  auto* mid = new Probe("mid", &log);
  auto* leaf = new Probe("leaf", &log);
  mid->SetParent(&top);
  leaf->SetParent(mid);
  // Cleans the whole chain, since the leaf's rebuild covers mid as well. Only then can the later
  // dirty check show that a refused link marked nothing.
  top.GetWorldMatrix();
  leaf->GetWorldMatrix();

  // LinkChild puts its argument under the node it is called on and answers false when it refuses.
  // The refused cases are the node itself, an ancestor at any distance, and null.
  EXPECT_FALSE(top.LinkChild(&top));
  EXPECT_FALSE(leaf->LinkChild(&top));
  EXPECT_FALSE(leaf->LinkChild(mid));
  EXPECT_FALSE(top.LinkChild(nullptr));
  mid->SetParent(mid);
  // Asking to keep the world position must not get round the refusal, nor rewrite the position
  // before the link is turned down.
  mid->SetParent(leaf, true);
  top.SetParent(leaf);
  EXPECT_EQ(top.GetParent(), nullptr);
  EXPECT_EQ(mid->GetParent(), &top);
  EXPECT_EQ(leaf->GetParent(), mid);
  EXPECT_EQ(ChildNames(top), (std::vector<std::string>{"mid"}));
  EXPECT_EQ(ChildNames(*mid), (std::vector<std::string>{"leaf"}));
  EXPECT_FALSE(mid->IsDirty());  // a refused link changes nothing at all

  // The tree still walks and marks to an end.
  top.SetPosition(vector2(1, 1));
  // A loop in the links would keep both the marking and this walk from ending. The order
  // collected, children before their parents, also shows that the tree kept its shape.
  top.Update(nullptr);
  EXPECT_EQ(Only(log, "C:"), (std::vector<std::string>{"leaf", "mid", "top"}));

  // A node may move to a sibling or an unrelated branch.
  auto* side = new Probe("side", &log);
  side->SetParent(&top);
  EXPECT_TRUE(side->LinkChild(leaf));
  EXPECT_EQ(leaf->GetParent(), side);
}

TEST_F(NodeTest, NullParentMeansTheRootAndKeepWorldKeepsThePosition) {
  // The renderer has to be started first, because without one a null parent leaves the node with
  // no parent at all.
  TransformNode* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "root");

  auto* a = new TransformNode("a");
  a->SetParent(nullptr);
  EXPECT_EQ(a->GetParent(), root);

  auto* parent = new TransformNode("parent");
  parent->SetParent(nullptr);
  parent->SetPosition(vector2(10, 10));
  auto* node = new TransformNode("node");
  node->SetParent(parent);
  node->SetPosition(vector2(40, 50));
  ExpectNear(node->GetWorldPosition(), 50, 60);
  // The world position (50, 60) is carried over and written back as the local one. The root adds
  // no offset, so both read the same afterwards.
  node->SetParent(nullptr, true);
  EXPECT_EQ(node->GetParent(), root);
  ExpectNear(node->GetPosition(), 50, 60);
  ExpectNear(node->GetWorldPosition(), 50, 60);

  // Without keepWorld the local position stays and the node moves with its
  // new parent.
  node->SetParent(parent, false);
  ExpectNear(node->GetPosition(), 50, 60);
  // The local (50, 60) is now read from the parent at (10, 10), which gives (60, 70).
  ExpectNear(node->GetWorldPosition(), 60, 70);

  // Under a turned and scaled parent only the position is kept.
  auto* turned = new TransformNode("turned");
  turned->SetParent(nullptr);
  turned->SetPosition(vector2(100, 0));
  turned->SetRotation(kPi / 2);
  turned->SetScale(vector2(2, 2));
  node->SetParent(turned, true);
  ExpectNear(node->GetWorldPosition(), 60, 70);
  // Undoing the parent step by step: (60, 70) - (100, 0) = (-40, 70), turned back a quarter is
  // (70, 40), and halved is (35, 20).
  ExpectNear(node->GetPosition(), 35, 20);
  EXPECT_FLOAT_EQ(node->GetRotation(), 0.0f);

  // The root cannot be put under anything of its own.
  root->SetParent(nullptr);
  root->SetParent(node);
  EXPECT_EQ(root->GetParent(), nullptr);
}

TEST_F(NodeTest, NullParentWithoutARendererLeavesTheNodeParentless) {
  TransformNode parent("parent");
  parent.SetPosition(vector2(10, 10));
  auto* node = new TransformNode("node");
  node->SetParent(&parent);
  node->SetPosition(vector2(5, 5));
  node->SetParent(nullptr, true);
  EXPECT_FALSE(Gfx::Exists());  // asking for the root made no renderer
  EXPECT_EQ(node->GetParent(), nullptr);
  EXPECT_EQ(parent.GetFirstChild(), nullptr);
  // The position is kept even with no new parent: (10, 10) + (5, 5) = (15, 15).
  ExpectNear(node->GetPosition(), 15, 15);
  // With no parent left to delete it, the node has to be deleted by the test.
  delete node;
}

TEST_F(NodeTest, WorldPositionUnderASingularParentUsesTheParentMatrix) {
  TransformNode parent("parent");
  parent.SetPosition(vector2(10, 20));
  parent.SetScale(vector2(0, 0));
  auto* node = new TransformNode("node");
  node->SetParent(&parent);
  // Under a zero scale each local point ends up at (10, 20), so no local position could give the
  // world position (3, 4).
  node->SetWorldPosition(vector2(3, 4));
  // The matrix (zero linear part, translation (10, 20)) cannot be inverted,
  // so the point goes through the matrix itself.
  ExpectNear(node->GetPosition(), 10, 20);
}

TEST_F(NodeTest, PositionsInTheSpaceOfAnAncestor) {
  TransformNode* root = Root();
  auto* outer = new TransformNode("outer");
  outer->SetParent(nullptr);
  outer->SetPosition(vector2(100, 0));
  auto* inner = new TransformNode("inner");
  inner->SetParent(outer);
  inner->SetPosition(vector2(0, 10));
  inner->SetScale(vector2(2, 2));
  auto* leaf = new TransformNode("leaf");
  leaf->SetParent(inner);
  leaf->SetPosition(vector2(1, 1));
  auto* stranger = new TransformNode("stranger");
  stranger->SetParent(nullptr);
  stranger->SetPosition(vector2(7, 7));

  // (1, 1) doubled and moved by (0, 10) is (2, 12) in outer's space. Outer's own (100, 0) makes it
  // (102, 12) in the world.
  ExpectNear(leaf->GetWorldPosition(), 102, 12);
  ExpectNear(leaf->GetPositionIn(outer), 2, 12);
  ExpectNear(leaf->GetPositionIn(inner), 1, 1);
  ExpectNear(leaf->GetPositionIn(stranger), 102, 12);  // not an ancestor: world
  ExpectNear(leaf->GetPositionIn(nullptr), 102, 12);

  // The way back through inner: (4, 14) - (0, 10) = (4, 4), halved to (2, 2). Outer's offset then
  // gives the world position (104, 14).
  leaf->SetPositionIn(outer, vector2(4, 14));
  ExpectNear(leaf->GetWorldPosition(), 104, 14);
  ExpectNear(leaf->GetPosition(), 2, 2);
  // The stranger is not above the leaf, so the point is taken as a world position and the
  // stranger's own (7, 7) is not added.
  leaf->SetPositionIn(stranger, vector2(110, 30));
  ExpectNear(leaf->GetWorldPosition(), 110, 30);

  EXPECT_TRUE(leaf->IsDescendantOf(inner));
  EXPECT_TRUE(leaf->IsDescendantOf(outer));
  EXPECT_TRUE(leaf->IsDescendantOf(root));
  // A node does not count as its own descendant. Null is nobody's ancestor either, although the
  // climb from a parentless node ends at a null pointer.
  EXPECT_FALSE(leaf->IsDescendantOf(leaf));
  EXPECT_FALSE(outer->IsDescendantOf(inner));
  EXPECT_FALSE(leaf->IsDescendantOf(stranger));
  EXPECT_FALSE(root->IsDescendantOf(nullptr));
  TransformNode loose;
  EXPECT_FALSE(loose.IsDescendantOf(nullptr));
}

TEST_F(NodeTest, NamesAreCopiesAndCanBeReadFromAnOffset) {
  std::string text = "chip12";
  TransformNode n(text.c_str());
  // Changing the source text after construction would show in the node if it had kept the pointer
  // instead of a copy.
  text[0] = 'X';
  EXPECT_STREQ(n.GetName(), "chip12");
  EXPECT_STREQ(n.GetNameFrom(4), "12");
  EXPECT_STREQ(n.GetNameFrom(0), "chip12");
  // The name has six characters, so offsets 0 to 5 are valid. An offset equal to the length gives
  // null, not an empty string, and so an empty name gives null even at 0.
  EXPECT_EQ(n.GetNameFrom(6), nullptr);
  EXPECT_EQ(n.GetNameFrom(7), nullptr);
  EXPECT_EQ(n.GetNameFrom(-1), nullptr);
  n.SetName(nullptr);
  EXPECT_STREQ(n.GetName(), "");
  EXPECT_EQ(n.GetNameFrom(0), nullptr);
}

TEST_F(NodeTest, DynamicActsOnlyWhereTheValueChanges) {
  TransformNode top("top");
  auto* child = new TransformNode("child");
  auto* grandchild = new TransformNode("grandchild");
  child->SetParent(&top);
  grandchild->SetParent(child);
  top.GetWorldMatrix();
  grandchild->GetWorldMatrix();

  // Already dynamic at the top: nothing below changes, nothing is marked.
  top.SetDynamic(true, false);
  // The change of value marked the node dirty. Rebuilding here lets the check below show that
  // setting the same value again marks nothing.
  top.GetWorldMatrix();
  top.SetDynamic(true, true);
  EXPECT_FALSE(child->IsDynamic());
  EXPECT_FALSE(top.IsDirty());

  // A child that is already dynamic stops the spread beneath it.
  top.SetDynamic(false, false);
  child->SetDynamic(true, false);
  top.GetWorldMatrix();
  grandchild->GetWorldMatrix();
  // The top changes and passes the value on. The child already has it and stops there, so the
  // grandchild is not reached.
  top.SetDynamic(true, true);
  EXPECT_TRUE(top.IsDynamic());
  EXPECT_TRUE(child->IsDynamic());
  EXPECT_FALSE(grandchild->IsDynamic());
  EXPECT_TRUE(top.IsDirty());

  // Now both the top and the child change, so the value travels all the way down.
  top.SetDynamic(false, true);
  EXPECT_FALSE(child->IsDynamic());
  EXPECT_FALSE(grandchild->IsDynamic());
}

TEST_F(NodeTest, InheritColorRecursesWhetherOrNotAnythingChanges) {
  TransformNode top("top");
  auto* child = new TransformNode("child");
  auto* grandchild = new TransformNode("grandchild");
  child->SetParent(&top);
  grandchild->SetParent(child);
  grandchild->SetInheritColor(false, false);
  // Unlike SetDynamic, this does not stop at a node that already has the value. The grandchild is
  // reached through two nodes that stay as they were.
  top.SetInheritColor(true, true);  // top and child already inherit
  EXPECT_TRUE(grandchild->InheritsColor());
  top.SetInheritColor(false, false);
  EXPECT_TRUE(child->InheritsColor());
  top.SetInheritColor(false, true);
  EXPECT_FALSE(grandchild->InheritsColor());
}

TEST_F(NodeTest, ReleaseDeletesAtZeroAndChildrenGoWithTheirParent) {
  auto* top = new Probe("top", &log);
  auto* child = new Probe("child", &log);
  auto* grandchild = new Probe("grandchild", &log);
  child->SetParent(top);
  grandchild->SetParent(child);
  // The child's count is now 2, yet it goes when its parent goes. Holding a reference is no
  // protection for a node that is still linked.
  child->AddRef();  // a count on a child does not keep it alive
  EXPECT_EQ(top->AddRef(), 2);
  EXPECT_EQ(top->Release(), 1);
  EXPECT_TRUE(Only(log, "~").empty());
  EXPECT_EQ(top->Release(), 0);
  // A parent logs its end before its children do, because they are deleted while it is being
  // destroyed.
  EXPECT_EQ(Only(log, "~"), (std::vector<std::string>{"top", "child", "grandchild"}));
}

TEST_F(NodeTest, ReleasingTheRendererReleasesTheTree) {
  Root();
  auto* pane = new Probe("pane", &log);
  pane->SetParent(nullptr);
  (new Probe("control", &log))->SetParent(pane);
  // Nothing here deletes the nodes directly: the renderer lets go of the root, and the root takes
  // its subtree with it.
  Gfx::Destroy();
  EXPECT_EQ(Only(log, "~"), (std::vector<std::string>{"pane", "control"}));
}

TEST_F(NodeTest, PointTableLookups) {
  // The three arrays run in parallel, so one index gives the point, value and name of an entry.
  // The middle name is null on purpose: a lookup of "c" has to step over it.
  vector2 points[3] = {vector2(1, 2), vector2(3, 4), vector2(5, 6)};
  int values[3] = {10, 20, 30};
  char a[] = "a";
  char c[] = "c";
  char* names[3] = {a, nullptr, c};
  NamedPoints named{points, values, names, 3};
  NamedPoints unnamed{points, values, nullptr, 3};

  EXPECT_EQ(&TransformNode::GetTablePoint(&named, "c"), &points[2]);
  EXPECT_EQ(TransformNode::GetTableValue(&named, "a"), 10);
  EXPECT_EQ(&TransformNode::GetTablePointAt(&named, 1), &points[1]);
  EXPECT_EQ(TransformNode::GetTableValueAt(&named, 2), 30);
  EXPECT_EQ(TransformNode::GetTableCount(&named), 3);
  EXPECT_EQ(TransformNode::GetTableCount(nullptr), 0);
  EXPECT_EQ(&TransformNode::GetTablePointAt(&unnamed, 0), &points[0]);

  // Misses are compared by address, which proves that the shared zero vector itself comes back and
  // not just some point equal to it.
  const vector2* zero = &TransformNode::kZeroVector;
  struct Miss {
    const NamedPoints* table;
    const char* name;
    int index;
  };
  // Each row is a miss both by name and by index. Index 0 fails only because the table is null,
  // and 3 is the first index past the end. The empty name must not match the null entry.
  const Miss misses[] = {
      {nullptr, "a", 0}, {&named, nullptr, -1}, {&unnamed, "a", 3}, {&named, "A", -1},
      {&named, "b", 3},  {&named, "", -1},      {&named, "d", 99},
  };
  for (const Miss& m : misses) {
    EXPECT_EQ(&TransformNode::GetTablePoint(m.table, m.name), zero) << (m.name ? m.name : "(null)");
    EXPECT_EQ(TransformNode::GetTableValue(m.table, m.name), 0);
    EXPECT_EQ(&TransformNode::GetTablePointAt(m.table, m.index), zero) << m.index;
    EXPECT_EQ(TransformNode::GetTableValueAt(m.table, m.index), 0);
  }
  EXPECT_EQ(&TransformNode::GetTablePointAt(&named, -1), zero);
}

TEST_F(NodeTest, APlainNodeAnswersAsOneThatDrawsNothing) {
  TransformNode n;
  n.SetColor(0x12345678u, 2);
  n.SetBlend(1);
  n.SetLayer(5, true, true);
  n.BeginMorph(3);
  n.SetMorphPoint(0, vector2(1, 1));
  n.EndMorph();
  n.Special(1, nullptr);
  // The colour set above is not kept: the answer is the fixed default with all bits set.
  EXPECT_EQ(n.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(&n.GetPoint(0), &TransformNode::kZeroVector);
  EXPECT_EQ(&n.GetPoint("x"), &TransformNode::kZeroVector);
  EXPECT_EQ(n.GetPointValue(0), 0);
  EXPECT_EQ(n.GetPointValue("x"), 0);
  EXPECT_EQ(n.GetPointCount(), 0);
  EXPECT_EQ(n.GetLayer(true, true), 0);
  // A plain node accepts a null renderer and answers true.
  EXPECT_TRUE(n.Collect(nullptr));
  ExpectNear(TransformNode::kZeroVector, 0, 0);
}

// A mover that says when it dies.
struct NoisyMover : UpdateTN {
  // Points to a flag in the test, so a deletion can be seen without touching the deleted mover.
  // The flag has to live longer than the mover.
  bool* dead;
  NoisyMover(TransformNode* n, bool* d) : UpdateTN(n), dead(d) {}
  ~NoisyMover() override { *dead = true; }
};

TEST_F(NodeTest, MoverIsMadeOnceAndReplacedOnlyByAnotherMover) {
  auto node = std::make_unique<TransformNode>("n");
  UpdateTN* made = node->GetOrCreateUpdater();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(node->GetOrCreateUpdater(), made);
  EXPECT_EQ(made->GetNode(), node.get());

  bool firstDead = false, secondDead = false;
  auto* first = new NoisyMover(node.get(), &firstDead);
  node->SetUpdater(first);  // the made one is deleted
  EXPECT_EQ(node->GetUpdater(), first);
  // If this were treated as a replacement, the node would delete the very mover it is about to
  // hold.
  node->SetUpdater(first);  // the same one again: kept
  EXPECT_FALSE(firstDead);

  node->SetUpdater(nullptr);  // detached, not deleted
  EXPECT_FALSE(firstDead);
  EXPECT_EQ(node->GetUpdater(), nullptr);
  // While detached, the mover belongs to the test. Setting it again hands it back to the node,
  // which then deletes it when the second one arrives.
  node->SetUpdater(first);

  auto* second = new NoisyMover(node.get(), &secondDead);
  node->SetUpdater(second);
  EXPECT_TRUE(firstDead);
  EXPECT_FALSE(secondDead);
  // The flags were declared after the node and would go out of scope before it. Resetting here
  // lets the mover's destructor write to a flag that still exists.
  node.reset();  // the node deletes its mover
  EXPECT_TRUE(secondDead);

  // A mover that dies first leaves its node without one.
  TransformNode other("o");
  // The mover's destructor clears the node's pointer to it, so the node does not delete it a
  // second time.
  delete other.GetOrCreateUpdater();
  EXPECT_EQ(other.GetUpdater(), nullptr);
  vector2 before = other.GetPosition();
  other.ModulatePosition(vector2(0.5f, 0.0f));  // no mover: nothing, none made
  EXPECT_EQ(other.GetUpdater(), nullptr);
  EXPECT_EQ(other.GetPosition(), before);
}

TEST_F(NodeTest, ReparentingKeepingTheWorldCarriesTheMoverAlong) {
  TransformNode scene("scene");
  auto* from = new TransformNode("from");
  auto* to = new TransformNode("to");
  from->SetParent(&scene);
  to->SetParent(&scene);
  from->SetPosition(vector2(10, 10));
  to->SetPosition(vector2(30, 0));
  auto* node = new TransformNode("node");
  node->SetParent(from);
  UpdateTN* mover = node->GetOrCreateUpdater();
  // The mover's points start at (0, 0) in the parent's space: world (10, 10).
  node->SetParent(to, true);
  // The world point (10, 10) seen from the new parent at (30, 0) is (-20, 10). The mover's target
  // and position are both converted, as otherwise it would pull the node back to its old
  // coordinates in the new space.
  ExpectNear(mover->GetTarget(), -20, 10);
  ExpectNear(mover->GetPosition(), -20, 10);
  ExpectNear(vector2(mover->GetTarget()) * to->GetWorldMatrix(), 10, 10);

  // Without keepWorld the mover stays in the parent's space.
  node->SetParent(from, false);
  // The numbers stay but now count from (10, 10), so the same target lies at (-10, 20) in the
  // world.
  ExpectNear(mover->GetTarget(), -20, 10);
}

}  // namespace
