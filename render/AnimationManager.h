// Animations playing on nodes. The tracks and the playing list come with the
// animation code.
#pragma once

#include <cstdint>

#include "framework/Singleton.h"

class Animation;
class TransformNode;

class AnimationManager : public Singleton<AnimationManager> {
 public:
  // Called on the node when its animation completes.
  using Callback = void (TransformNode::*)();

  AnimationManager();
  ~AnimationManager() override;
  virtual void Update();

  // The first track of the animation with that id, null for an unknown id.
  Animation* GetAnimation(std::uint32_t id) const;
  void Play(std::uint32_t id, TransformNode* node, Callback callback, float delay);
  // Ends every animation playing on the node, at its end state with applyEnd.
  void Stop(TransformNode* node, bool applyEnd);
  // The node is being destroyed: what plays on it stops where it stands
  // (no callback, no signal), and other animations forget it as a target.
  void ForgetNode(TransformNode* node);
  // Signal 7 with the node.
  void EmitComplete(TransformNode* node);
};
