// One animation playing on one node: its first track, the node whose clock
// drives it, the nodes its tracks act on, and what to call when it ends.
#pragma once

#include <cstddef>
#include <vector>

class Animation;
class TransformNode;

// Called on the node when its animation completes.
using AnimationCallback = void (TransformNode::*)();

class PlayingAnimation {
 public:
  PlayingAnimation(Animation* first, TransformNode* node, AnimationCallback callback, float delay);
  // Frees the state blocks the tracks keep on the targets.
  ~PlayingAnimation();
  PlayingAnimation(const PlayingAnimation&) = delete;
  PlayingAnimation& operator=(const PlayingAnimation&) = delete;

  // One entry per target index of the chain; the played node for tracks
  // without a target name, the named node below it, or null when none was
  // found.
  void FindTargets();
  // Frees the state blocks now and forgets the targets.
  void ReleaseTargets();
  TransformNode* const* Targets() const { return targets.empty() ? nullptr : targets.data(); }
  std::size_t TargetCount() const { return targets.size(); }

  Animation* first;  // null when the id named no animation
  TransformNode* node;
  std::vector<TransformNode*> targets;
  TransformNode* callbackArgument;
  AnimationCallback callback;
  float delay;
  // The record has ended and waits to be erased.
  bool removed = false;
  // Its node has been destroyed.
  bool nodeDied = false;
};
