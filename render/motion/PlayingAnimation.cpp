/*
 * Resolves the target names of an animation's tracks to nodes, in an array the tracks read by
 * target index, and gives the tracks' state blocks back when the record ends.
 */
#include "render/motion/PlayingAnimation.h"

#include <algorithm>

#include "render/motion/Animation.h"
#include "render/scene/TransformNode.h"

PlayingAnimation::PlayingAnimation(Animation* firstTrack, TransformNode* playedOn,
                                   AnimationCallback onComplete, float wait)
    : first(firstTrack),
      node(playedOn),
      callbackArgument(playedOn),
      callback(onComplete),
      delay(wait) {}

PlayingAnimation::~PlayingAnimation() { ReleaseTargets(); }

void PlayingAnimation::FindTargets() {
  targets.clear();
  if (!first) return;
  std::uint32_t highest = 0;
  for (const Animation* a = first; a; a = a->GetNext()) highest = std::max(highest, a->GetTargetIndex());
  // Sized by the highest index, not by the number of tracks: tracks with indices 0, 1, 0 share two
  // entries.
  targets.assign(static_cast<std::size_t>(highest) + 1, nullptr);
  for (const Animation* a = first; a; a = a->GetNext()) {
    const char* name = a->GetTargetName();
    TransformNode* target = node;
    if (name && *name) {
      target = node->FindChild(name, true);
      if (!target) target = node->FindChild(name, false);
    }
    targets[a->GetTargetIndex()] = target;
  }
}

void PlayingAnimation::ReleaseTargets() {
  // Can run more than once, as when the manager ends a record and its destructor follows; by then
  // the entries are null.
  if (first && !targets.empty()) first->ReleaseStates(targets.data(), targets.size());
  // The array stays, emptied, in case a walk of the tracks is still reading it.
  std::fill(targets.begin(), targets.end(), nullptr);
}
