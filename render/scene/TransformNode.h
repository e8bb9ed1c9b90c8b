// A node of the one scene tree: local transform, cached world matrix, links
// to parent and children, name, reference count, activity flags and an
// optional mover. The renderer walks the tree from its root once a frame.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Matrix3.h"
#include "framework/Vector2.h"
#include "render/scene/Animatable.h"

class Gfx;
class UpdateTN;
struct NamedPoints;

class TransformNode : public Animatable {
 public:
  enum Flags : std::uint32_t {
    FLAG_ACTIVE = 1,
    FLAG_DIRTY = 2,
    // While clear the local matrix is a pure translation.
    FLAG_ROTATION_SCALE = 4,
    FLAG_INHERIT_COLOR = 8,
    // Sprites take their depth key from their world y.
    FLAG_DYNAMIC = 16,
    // An inactive node still walks and draws its children.
    FLAG_SHOW_CHILDREN = 32,
  };

  TransformNode();
  explicit TransformNode(const char* name);
  // Unlinks the node and deletes its children, whatever their counts.
  ~TransformNode() override;

  // What a node that draws nothing answers; Model overrides these.
  virtual void SetColor(std::uint32_t argb, int mode);
  virtual std::uint32_t GetColor() const;
  virtual void SetBlend(std::uint32_t blend);
  virtual const math::vector2& GetPoint(int index) const;
  virtual const math::vector2& GetPoint(const char* name) const;
  virtual int GetPointValue(int index) const;
  virtual int GetPointValue(const char* name) const;
  virtual int GetPointCount() const;
  // Null means the renderer's root. keepWorld keeps the world position (not
  // rotation or scale). A link under the node itself or one of its
  // descendants is refused and changes nothing.
  virtual void SetParent(TransformNode* parent, bool keepWorld = false);
  virtual void SetLayer(int layer, bool lowest, bool recursive);
  virtual int GetLayer(bool lowest, bool recursive) const;
  virtual void BeginMorph(int count);
  virtual void SetMorphPoint(int index, const math::vector2& value);
  virtual void EndMorph();
  virtual void Special(int kind, const void* value);
  virtual void UpdateInheritedAlpha();
  // Called each time the world matrix has been rebuilt.
  virtual void OnTransformChanged();
  virtual void OnRotationScaleCleared();
  // The frame's walk of this node and of the siblings after it: transforms
  // are rebuilt top-down, newest sibling first; Collect runs bottom-up, each
  // node after its subtree. True when this node is active. Nodes draw by
  // overriding Collect.
  virtual bool Update(Gfx* gfx);
  virtual bool Collect(Gfx* gfx);

  // Local transform.
  void SetPosition(const math::vector2& position);
  const math::vector2& GetPosition() const { return position_; }
  void SetScale(const math::vector2& scale);
  const math::vector2& GetScale() const { return scale_; }
  void SetRotation(float radians);
  float GetRotation() const { return rotation_; }
  void SetRotationOrScale() { flags_ |= FLAG_ROTATION_SCALE; }
  bool HasRotationOrScale() const { return (flags_ & FLAG_ROTATION_SCALE) != 0; }
  void ClearRotationScale();

  // World space; the matrix is rebuilt first when dirty.
  const math::matrix3& GetWorldMatrix();
  math::vector2 GetWorldPosition() { return GetWorldMatrix().GetTranslation(); }
  void SetWorldPosition(const math::vector2& position);
  // In the space of an ancestor; world space when the node is not one.
  math::vector2 GetPositionIn(TransformNode* ancestor);
  void SetPositionIn(TransformNode* ancestor, const math::vector2& position);
  // Whether the node is this node's parent or an ancestor of it. The walk
  // goes no higher than the renderer's root.
  bool IsDescendantOf(const TransformNode* node) const;

  // Marks the node and its subtree; stops at nodes already dirty.
  void MarkDirty();
  bool IsDirty() const { return (flags_ & FLAG_DIRTY) != 0; }
  // Clears the dirty flag and reports the change, without rebuilding.
  void Flush();

  // Links: the first child is the newest, the last child the oldest.
  TransformNode* GetParent() const { return parent_; }
  TransformNode* GetFirstChild() const { return firstChild_; }
  TransformNode* GetNextSibling() const { return nextSibling_; }
  TransformNode* GetPrevSibling() const { return prevSibling_; }
  TransformNode* GetLastChild() const;
  // Puts the node in front of this node's children. Neither marks dirty nor
  // counts references. False, with nothing changed, for a null node or one
  // that would end up under itself.
  bool LinkChild(TransformNode* node);
  // Depth-first below this node, newest child first: "*text" matches names
  // containing text; otherwise an equal name (exact) or a name beginning
  // with the given one. Case-sensitive.
  TransformNode* FindChild(const char* name, bool exact);

  void SetName(const char* name);
  const char* GetName() const { return name_.c_str(); }
  // The name from character i on (the number after a name prefix), null
  // when i is not inside the name.
  const char* GetNameFrom(int i) const;

  std::uint32_t GetFlags() const { return flags_; }
  void SetActive(bool on) { SetFlag(FLAG_ACTIVE, on); }
  bool IsActive() const { return (flags_ & FLAG_ACTIVE) != 0; }
  void SetShowChildren(bool on) { SetFlag(FLAG_SHOW_CHILDREN, on); }
  bool GetShowChildren() const { return (flags_ & FLAG_SHOW_CHILDREN) != 0; }
  // Acts only where the value changes.
  void SetDynamic(bool on, bool recursive);
  bool IsDynamic() const { return (flags_ & FLAG_DYNAMIC) != 0; }
  void SetInheritColor(bool on, bool recursive);
  bool InheritsColor() const { return (flags_ & FLAG_INHERIT_COLOR) != 0; }

  // The count guards top-level owners only; children die with their parent.
  int AddRef() { return ++refCount_; }
  // Deletes the node when the count reaches 0, and then returns 0.
  int Release();

  // The node's mover, made on first use; the node owns it.
  UpdateTN* GetOrCreateUpdater();
  UpdateTN* GetUpdater() const { return updater_; }
  // The old mover is deleted only for a different non-null one; null
  // detaches without deleting.
  void SetUpdater(UpdateTN* updater);
  void ModulatePosition(const math::vector2& offset);

  // Stops what plays on the node, lets its subtree follow its colour, sets
  // the clock and plays. Nothing for id -1 or negative seconds.
  void PlayAnimation(int id, float seconds);
  // For the animation's own duration.
  void PlayAnimationDefault(int id);

  // Lookups in a named-point table; the shared zero vector or 0 when the
  // table, the name or the index is not there.
  static const math::vector2& GetTablePoint(const NamedPoints* table, const char* name);
  static const math::vector2& GetTablePointAt(const NamedPoints* table, int index);
  static int GetTableValue(const NamedPoints* table, const char* name);
  static int GetTableValueAt(const NamedPoints* table, int index);
  static int GetTableCount(const NamedPoints* table);

  static const math::vector2 kZeroVector;

 private:
  void SetFlag(std::uint32_t flag, bool on) {
    if (on)
      flags_ |= flag;
    else
      flags_ &= ~flag;
  }
  void RebuildWorldMatrix();
  void Unlink();
  // Links under the node, or leaves the node without parent for null.
  void AttachTo(TransformNode* parent);
  bool CanAdopt(const TransformNode* node) const;
  static int FindTableIndex(const NamedPoints* table, const char* name);

  std::uint32_t flags_ = FLAG_ACTIVE | FLAG_DIRTY | FLAG_INHERIT_COLOR;
  math::vector2 position_{0.0f, 0.0f};
  math::vector2 scale_{1.0f, 1.0f};
  float rotation_ = 0.0f;
  math::matrix3 world_{true};
  TransformNode* parent_ = nullptr;
  TransformNode* firstChild_ = nullptr;
  TransformNode* nextSibling_ = nullptr;  // added before this one
  TransformNode* prevSibling_ = nullptr;  // added after this one
  std::string name_;
  int refCount_ = 1;
  UpdateTN* updater_ = nullptr;
};
