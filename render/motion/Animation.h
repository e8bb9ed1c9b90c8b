// One track of an animation: it animates one property of one node along a
// curve whose times run from 0 to 1. The tracks of one animation file form
// a chain, owned by its first track; the animation manager plays chains on
// nodes and the movers apply them along a move. Tracks are shared by every
// node that plays them; what a track must remember per node lives in a
// state block on that node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/ILoadable.h"

class TransformNode;

class Animation : public ILoadable {
 public:
  enum Interpolation : std::uint32_t {
    INTERPOLATION_LINEAR = 0,
    INTERPOLATION_STEP = 1,
  };

  Animation();
  // Destroys the rest of the chain behind this track too.
  ~Animation() override;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Reads one key from a Point element; the parent is the spline loader.
  void Load(IData* parent, IElementLoad* element) override = 0;
  // After the last key; a non-null argument means the key times were frame
  // numbers.
  void End(IData* parent) override;
  // This track and every one behind it, all on the one node.
  virtual void ApplyChain(float t, TransformNode* target);
  virtual void Apply(float t, TransformNode* target) = 0;
  // Stateful kinds make their state block on the target here.
  virtual void InitState(TransformNode* target);
  virtual void ReleaseState(TransformNode* target);

  void SetName(const char* name);
  const char* GetName() const { return name_; }
  // Null: the node the animation is played on.
  void SetTargetName(const char* name);
  const char* GetTargetName() const { return targetName_; }
  void SetTargetIndex(std::uint32_t index) { targetIndex_ = index; }
  std::uint32_t GetTargetIndex() const { return targetIndex_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  float GetDuration() const { return duration_; }
  void SetInterpolation(std::uint32_t mode) { interpolation_ = mode; }
  std::uint32_t GetInterpolation() const { return interpolation_; }
  bool IsStep() const { return interpolation_ == INTERPOLATION_STEP; }
  // Only the first track's byte counts.
  void SetLoop(bool loop) { loop_ = loop ? 1 : 0; }
  bool GetLoop() const { return loop_ != 0; }

  Animation* GetNext() const { return next_; }
  // The track behind this one; the chain owns it from now on. A track that
  // was behind this one before is handed back, no longer owned.
  Animation* SetNext(Animation* next);

  // For this track and every one behind it, with the entry of the target
  // array at the track's target index; null entries, indices past the count
  // and a null array are skipped.
  void InitStates(TransformNode* const* targets, std::size_t count);
  void ApplyToTargets(float t, TransformNode* const* targets, std::size_t count);
  void ReleaseStates(TransformNode* const* targets, std::size_t count);
  // Every track of the chain prepares its state on the one node (movers).
  void InitChainStates(TransformNode* target);

 private:
  Animation* next_ = nullptr;
  char* name_ = nullptr;
  char* targetName_ = nullptr;
  std::uint32_t targetIndex_ = 0;
  float duration_ = 1.0f;
  std::uint32_t interpolation_ = INTERPOLATION_LINEAR;
  std::uint8_t loop_ = 0;
};
