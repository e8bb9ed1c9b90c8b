/*
 * Keeps a tree of 2D transforms whose world matrices are built late: setters store local values
 * and mark the subtree dirty, and the matrix is made when GetWorldMatrix or the frame's Update
 * needs it. A rebuild asks the parent first, so a request deep in the tree brings dirty ancestors
 * up to date on the way. Flush then clears the mark and calls OnTransformChanged, the hook through
 * which derived nodes learn of a move. Linking alone marks nothing dirty, so SetParent does that
 * after it. Playing animations and the mover refer to nodes too, and destruction has to settle
 * both.
 */
#include "render/scene/TransformNode.h"

#include <cstring>
#include <vector>

#include "render/motion/Animation.h"
#include "render/motion/AnimationManager.h"
#include "render/device/Gfx.h"
#include "render/scene/NamedPoints.h"
#include "render/motion/UpdateList.h"
#include "render/motion/UpdateTN.h"

// Lookups return points by reference, so the fallback needs static storage; a local zero would
// dangle.
const math::vector2 TransformNode::kZeroVector(0.0f, 0.0f);

namespace {

// Asking for the root must not make a renderer; without one there is none.
TransformNode* RendererRoot() { return Gfx::Exists() ? Gfx::Instance()->GetRoot() : nullptr; }

}  // namespace

TransformNode::TransformNode() = default;

TransformNode::TransformNode(const char* name) { SetName(name); }

TransformNode::~TransformNode() {
  // Playing records keep plain node pointers; they must not outlive us.
  if (AnimationManager::Exists()) AnimationManager::Instance()->ForgetNode(this);
  Unlink();
  while (firstChild_) delete firstChild_;  // each child unlinks itself
  // The member is cleared before the delete, so code run by the mover's destructor finds no
  // half-destroyed mover through this node.
  UpdateTN* mover = updater_;
  updater_ = nullptr;
  delete mover;
}

// --- what a node that draws nothing answers --------------------------------

void TransformNode::SetColor(std::uint32_t, int) {}
std::uint32_t TransformNode::GetColor() const { return 0xFFFFFFFFu; }
void TransformNode::SetBlend(std::uint32_t) {}
const math::vector2& TransformNode::GetPoint(int) const { return kZeroVector; }
const math::vector2& TransformNode::GetPoint(const char*) const { return kZeroVector; }
int TransformNode::GetPointValue(int) const { return 0; }
int TransformNode::GetPointValue(const char*) const { return 0; }
int TransformNode::GetPointCount() const { return 0; }
void TransformNode::SetLayer(int, bool, bool) {}
int TransformNode::GetLayer(bool, bool) const { return 0; }
void TransformNode::BeginMorph(int) {}
void TransformNode::SetMorphPoint(int, const math::vector2&) {}
void TransformNode::EndMorph() {}
void TransformNode::Special(int, const void*) {}
void TransformNode::UpdateInheritedAlpha() {}
void TransformNode::OnTransformChanged() {}
void TransformNode::OnRotationScaleCleared() {}
bool TransformNode::Collect(Gfx*) { return true; }

// --- local and world transform ----------------------------------------------

void TransformNode::SetPosition(const math::vector2& position) {
  position_ = position;
  MarkDirty();
}

void TransformNode::SetScale(const math::vector2& scale) {
  scale_ = scale;
  MarkDirty();
  flags_ |= FLAG_ROTATION_SCALE;
}

void TransformNode::SetRotation(float radians) {
  rotation_ = radians;
  MarkDirty();
  flags_ |= FLAG_ROTATION_SCALE;
}

// Drops just the flag: rotation_ and scale_ keep their values, and a later SetScale or SetRotation
// brings both back into the matrix.
void TransformNode::ClearRotationScale() {
  flags_ &= ~FLAG_ROTATION_SCALE;
  OnRotationScaleCleared();
}

// World is local times parent, with points as row vectors. For a parent at (10, 0) with scale 2
// and a child at (3, 0), the child's world x is 3 * 2 + 10 = 16.
void TransformNode::RebuildWorldMatrix() {
  world_.SetIdentity();
  if (flags_ & FLAG_ROTATION_SCALE) {
    world_.SetRotation(rotation_);
    world_.Scale(scale_);  // scaled along the node's own axes, then turned
  }
  world_.SetTranslation(position_);
  if (parent_) {
    world_ *= parent_->GetWorldMatrix();
    // Passed down so that descendants also know their world matrix is more than a translation. The
    // parent's flag is read after its GetWorldMatrix call, which may just have inherited it from
    // further up.
    if (parent_->flags_ & FLAG_ROTATION_SCALE) flags_ |= FLAG_ROTATION_SCALE;
  }
  // Comes last because OnTransformChanged may read the matrix: by then world_ is complete and the
  // dirty flag is clear, so GetWorldMatrix inside the hook does not start another rebuild.
  Flush();
}

const math::matrix3& TransformNode::GetWorldMatrix() {
  if (flags_ & FLAG_DIRTY) RebuildWorldMatrix();
  return world_;
}

void TransformNode::SetWorldPosition(const math::vector2& position) {
  if (!parent_) {
    SetPosition(position);
    return;
  }
  // A copy, since Invert works in place and the parent's cached matrix must survive. With the
  // parent at (10, 0) and scale 2, world x 16 becomes local x (16 - 10) / 2 = 3.
  math::matrix3 toLocal = parent_->GetWorldMatrix();
  toLocal.Invert();  // a singular parent leaves its own matrix in place
  SetPosition(position * toLocal);
}

math::vector2 TransformNode::GetPositionIn(TransformNode* ancestor) {
  const math::vector2 world = GetWorldPosition();
  if (!ancestor || !IsDescendantOf(ancestor)) return world;
  math::matrix3 toAncestor = ancestor->GetWorldMatrix();
  toAncestor.Invert();
  return world * toAncestor;
}

void TransformNode::SetPositionIn(TransformNode* ancestor, const math::vector2& position) {
  if (!ancestor || !IsDescendantOf(ancestor)) {
    SetWorldPosition(position);
    return;
  }
  SetWorldPosition(position * ancestor->GetWorldMatrix());
}

// The node itself does not count as its own descendant, and null gives false because the loop
// compares existing parents. The root can still match as a parent, since the walk stops after
// reaching it, not before.
bool TransformNode::IsDescendantOf(const TransformNode* node) const {
  const TransformNode* root = RendererRoot();
  for (const TransformNode* n = this; n != root && n->parent_; n = n->parent_)
    if (n->parent_ == node) return true;
  return false;
}

void TransformNode::MarkDirty() {
  // Stopping here relies on the subtree of a dirty node being dirty as well; it makes repeated
  // moves between two rebuilds cheap.
  if (flags_ & FLAG_DIRTY) return;
  for (TransformNode* c = firstChild_; c; c = c->nextSibling_) c->MarkDirty();
  flags_ |= FLAG_DIRTY;
}

void TransformNode::Flush() {
  if (!(flags_ & FLAG_DIRTY)) return;
  flags_ &= ~FLAG_DIRTY;
  OnTransformChanged();
}

// --- the frame's walk ---------------------------------------------------------

bool TransformNode::Update(Gfx* gfx) {
  // The sibling chain is walked in a loop rather than by handing on to each
  // next sibling, so that a long chain cannot exhaust the stack; the order is
  // the same. Active nodes wait here, newest first, for their children's walk
  // and their own Collect. One stack serves every level of the recursion.
  static std::vector<TransformNode*> waiting;
  // Entries below base belong to outer calls of Update still in progress. Each call pops down to
  // its own base and leaves those alone.
  const std::size_t base = waiting.size();
  // Read on entry, so the result does not depend on what Collect does to the flag later.
  const bool active = (flags_ & FLAG_ACTIVE) != 0;
  for (TransformNode* n = this; n; n = n->nextSibling_) {
    // For active siblings A (newest, with child A1) and B, this loop prepares A, then B. The
    // second loop then collects B, A1 and A, in that order, so older siblings are collected first.
    if (n->flags_ & FLAG_ACTIVE) {
      if (n->flags_ & FLAG_DIRTY) n->RebuildWorldMatrix();
      if (n->flags_ & FLAG_INHERIT_COLOR) n->UpdateInheritedAlpha();
      waiting.push_back(n);
    } else if ((n->flags_ & FLAG_SHOW_CHILDREN) && n->firstChild_) {
      // The inactive node is neither rebuilt nor collected here; if its matrix is dirty, a child's
      // rebuild pulls it up to date. These children are collected at once, ahead of the active
      // siblings still waiting.
      n->firstChild_->Update(gfx);
    }
  }
  while (waiting.size() > base) {
    TransformNode* n = waiting.back();
    // Popped before the recursion, which uses the same vector and may reallocate it. If Collect
    // returns false, the node is not touched again.
    waiting.pop_back();
    if (n->firstChild_) n->firstChild_->Update(gfx);
    // A node moved during the walk (in Collect, say) is rebuilt here, so that
    // it is drawn where it now is and its matrix is not left stale.
    if (n->Collect(gfx)) n->GetWorldMatrix();
  }
  return active;
}

// --- hierarchy ------------------------------------------------------------------

TransformNode* TransformNode::GetLastChild() const {
  TransformNode* c = firstChild_;
  while (c && c->nextSibling_) c = c->nextSibling_;
  return c;
}

// Works on a node without links too. The pointers are cleared at the end because stale ones would
// make a second call patch former neighbours. The node's own children stay attached.
void TransformNode::Unlink() {
  if (prevSibling_)
    prevSibling_->nextSibling_ = nextSibling_;
  else if (parent_ && parent_->firstChild_ == this)
    parent_->firstChild_ = nextSibling_;
  if (nextSibling_) nextSibling_->prevSibling_ = prevSibling_;
  prevSibling_ = nullptr;
  nextSibling_ = nullptr;
  parent_ = nullptr;
}

bool TransformNode::CanAdopt(const TransformNode* node) const {
  if (!node) return false;
  // Under itself or a descendant the walk and MarkDirty would never end.
  for (const TransformNode* n = this; n; n = n->parent_)
    if (n == node) return false;
  return true;
}

bool TransformNode::LinkChild(TransformNode* node) {
  if (!CanAdopt(node)) return false;
  // Must come before firstChild_ is read: if the node is already the first child, its nextSibling_
  // would otherwise point to itself and the sibling walks would never end.
  node->Unlink();
  node->nextSibling_ = firstChild_;
  if (firstChild_) firstChild_->prevSibling_ = node;
  firstChild_ = node;
  node->prevSibling_ = nullptr;
  node->parent_ = this;
  return true;
}

void TransformNode::AttachTo(TransformNode* parent) {
  if (parent)
    parent->LinkChild(this);
  else
    Unlink();
}

void TransformNode::SetParent(TransformNode* parent, bool keepWorld) {
  TransformNode* newParent = parent ? parent : RendererRoot();
  // Tested before anything changes, because the mover is converted ahead of the link and a refusal
  // after that would leave it in the wrong space. It also refuses to put the root under itself
  // when null is passed for it.
  if (newParent && !newParent->CanAdopt(this)) return;
  if (!keepWorld) {
    AttachTo(newParent);
    MarkDirty();
    return;
  }
  // The mover goes from the old parent's space to world space here, and into the new parent's
  // space after the link. Both this and the world position must be taken while the old parent is
  // still linked.
  if (updater_ && parent_) updater_->TransformBy(parent_->GetWorldMatrix());
  const math::vector2 world = GetWorldPosition();
  AttachTo(newParent);
  // Also marks the subtree dirty, through SetPosition. A node at (5, 0) under a parent at (100, 0)
  // has world x 105; under an unrotated, unscaled parent at (40, 0) it gets local x 65.
  SetWorldPosition(world);
  if (updater_ && newParent) {
    math::matrix3 toLocal = newParent->GetWorldMatrix();
    toLocal.Invert();
    updater_->TransformBy(toLocal);
  }
}

TransformNode* TransformNode::FindChild(const char* name, bool exact) {
  if (!name) return nullptr;
  // The star counts in first place and overrides exact; elsewhere it is an ordinary character.
  // "arm" without exact finds "arm_left" but not "left_arm", while "*arm" finds both. A lone "*"
  // matches the first child, whatever its name.
  const bool contains = name[0] == '*';
  const std::size_t length = std::strlen(name);
  for (TransformNode* c = firstChild_; c; c = c->nextSibling_) {
    const char* n = c->GetName();
    bool match;
    if (contains)
      match = std::strstr(n, name + 1) != nullptr;
    else if (exact)
      match = std::strcmp(n, name) == 0;
    else
      match = std::strncmp(n, name, length) == 0;
    // A child is tested before its subtree, and that subtree before the next sibling, so a deep
    // match under a newer child wins over a direct older child.
    if (match) return c;
    if (TransformNode* found = c->FindChild(name, exact)) return found;
  }
  return nullptr;
}

// --- name, flags, ownership -----------------------------------------------------

void TransformNode::SetName(const char* name) { name_ = name ? name : ""; }

// For "wheel12", 5 gives "12" and 7, the length, gives null. The pointer refers to name_ and goes
// stale when the name changes.
const char* TransformNode::GetNameFrom(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= name_.size()) return nullptr;
  return name_.c_str() + i;
}

void TransformNode::SetDynamic(bool on, bool recursive) {
  // This also ends the recursion: below a child that already has the value, nothing is visited,
  // even if nodes further down differ.
  if (IsDynamic() == on) return;
  SetFlag(FLAG_DYNAMIC, on);
  if (recursive)
    for (TransformNode* c = firstChild_; c; c = c->nextSibling_) c->SetDynamic(on, true);
  // Has the next rebuild call OnTransformChanged, so that what depends on the flag can be worked
  // out again.
  MarkDirty();
}

void TransformNode::SetInheritColor(bool on, bool recursive) {
  SetFlag(FLAG_INHERIT_COLOR, on);
  if (recursive)
    for (TransformNode* c = firstChild_; c; c = c->nextSibling_) c->SetInheritColor(on, true);
}

// The count starts at 1 for the creator, so a Release without an earlier AddRef deletes the node.
// Afterwards no member may be read, hence the literal 0.
int TransformNode::Release() {
  if (--refCount_ > 0) return refCount_;
  delete this;
  return 0;
}

UpdateTN* TransformNode::GetOrCreateUpdater() {
  if (!updater_) updater_ = UpdateList::Instance()->CreateUpdater(this);
  return updater_;
}

void TransformNode::SetUpdater(UpdateTN* updater) {
  if (updater && updater != updater_) {
    UpdateTN* old = updater_;
    updater_ = nullptr;
    delete old;
  }
  updater_ = updater;
}

// Without a mover the offset is dropped; none is created for it.
void TransformNode::ModulatePosition(const math::vector2& offset) {
  if (updater_) updater_->ModulatePosition(offset);
}

// --- animation --------------------------------------------------------------------

void TransformNode::PlayAnimation(int id, float seconds) {
  if (id == -1 || seconds < 0.0f) return;
  AnimationManager* animations = AnimationManager::Instance();
  // Stopping comes first, so that the old playback is ended before the new duration is set and
  // Play starts.
  animations->Stop(this, false);
  SetInheritColor(true, true);
  SetDuration(seconds);
  animations->Play(static_cast<std::uint32_t>(id), this, nullptr, 0.0f);
}

void TransformNode::PlayAnimationDefault(int id) {
  if (id == -1) return;
  // An id that names no animation has no duration to play for.
  const Animation* animation = AnimationManager::Instance()->GetAnimation(static_cast<std::uint32_t>(id));
  if (!animation) return;
  PlayAnimation(id, animation->GetDuration());
}

// --- named-point tables ---------------------------------------------------------

int TransformNode::FindTableIndex(const NamedPoints* table, const char* name) {
  if (!table || !name || !table->names) return -1;
  for (std::uint32_t i = 0; i < table->count; ++i)
    if (table->names[i] && std::strcmp(table->names[i], name) == 0) return static_cast<int>(i);
  return -1;
}

const math::vector2& TransformNode::GetTablePoint(const NamedPoints* table, const char* name) {
  return GetTablePointAt(table, FindTableIndex(table, name));
}

const math::vector2& TransformNode::GetTablePointAt(const NamedPoints* table, int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index. With a count of 3,
  // index 2 is the last accepted.
  if (!table || !table->points || index < 0 || static_cast<std::uint32_t>(index) >= table->count)
    return kZeroVector;
  return table->points[index];
}

int TransformNode::GetTableValue(const NamedPoints* table, const char* name) {
  return GetTableValueAt(table, FindTableIndex(table, name));
}

int TransformNode::GetTableValueAt(const NamedPoints* table, int index) {
  if (!table || !table->values || index < 0 || static_cast<std::uint32_t>(index) >= table->count)
    return 0;
  return table->values[index];
}

int TransformNode::GetTableCount(const NamedPoints* table) {
  return table ? static_cast<int>(table->count) : 0;
}
