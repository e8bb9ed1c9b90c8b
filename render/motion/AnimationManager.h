// Owns every loaded animation (addressed by id, its registration order) and
// runs the animations playing on nodes: each advances by its node's own
// clock, is applied to its targets once a frame and ends with its callback
// and the "animation complete" signal. Also numbers the event names of
// animation files and raises their events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "framework/Singleton.h"
#include "render/motion/PlayingAnimation.h"

class Animation;
class TransformNode;

// An event name of the animation files and its number; a table ends at the
// first entry without a name.
struct AnimEventName {
  const char* name;
  std::int32_t value;
};

class AnimationManager : public Singleton<AnimationManager> {
 public:
  using Callback = AnimationCallback;

  AnimationManager();
  // Ends what plays (freeing its states), then destroys every animation.
  ~AnimationManager() override;
  // Once a frame.
  virtual void Update();

  // Takes the chain; its id (the count before it) is returned, -1 for null.
  std::int32_t AddAnimation(Animation* first);
  // The first track of the animation with that id, null for an unknown id.
  Animation* GetAnimation(std::uint32_t id) const;
  // Null for an unknown id.
  const char* GetAnimationName(std::uint32_t id) const;
  // The first animation of that name (case-sensitive), -1 for none.
  std::int32_t FindAnimation(const char* name) const;
  std::size_t GetAnimationCount() const { return animations_.size(); }

  // Starts the animation on the node, whose clock the caller has set, and
  // shows its state at the progress reached at once. What already plays on
  // the node goes on. An unknown id still plays out the clock and completes.
  void Play(std::uint32_t id, TransformNode* node, Callback callback, float delay);
  // Ends every animation playing on the node, at its end state with
  // applyEnd. No callback, no signal.
  void Stop(TransformNode* node, bool applyEnd);
  // The node is being destroyed: what plays on it stops where it stands
  // (no callback, no signal), and other animations forget it as a target.
  void ForgetNode(TransformNode* node);
  // Records still playing, on one node or (null) on all.
  std::size_t CountPlaying(const TransformNode* node = nullptr) const;

  // The table is not copied.
  void SetEventTable(const AnimEventName* table);
  // The value of the name, or 0 and a log line naming the file.
  std::int32_t FindEventValue(const char* name, const char* file) const;
  // Signal 11 with the value.
  void EmitEvent(std::int32_t value);
  // Signal 7 with the node.
  void EmitComplete(TransformNode* node);

 private:
  // Ends a record: its states are freed at once, the record itself is
  // erased once no walk of the list is running.
  void End(PlayingAnimation& record);
  void Sweep();

  std::vector<Animation*> animations_;
  std::list<PlayingAnimation> playing_;
  const AnimEventName* events_ = nullptr;
  // Walks of the playing list in progress; records are only erased outside.
  int busy_ = 0;
};
