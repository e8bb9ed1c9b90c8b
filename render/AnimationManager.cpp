/*
 * Sends the animation-complete signal for a node through EmitComplete. The other operations are
 * empty: Play neither starts anything nor keeps its callback, and GetAnimation returns null for
 * every id.
 */
#include "render/AnimationManager.h"

#include "framework/SignalManager.h"

AnimationManager::AnimationManager() = default;
AnimationManager::~AnimationManager() = default;
void AnimationManager::Update() {}
Animation* AnimationManager::GetAnimation(std::uint32_t) const { return nullptr; }
void AnimationManager::Play(std::uint32_t, TransformNode*, Callback, float) {}
void AnimationManager::Stop(TransformNode*, bool) {}
void AnimationManager::ForgetNode(TransformNode*) {}

void AnimationManager::EmitComplete(TransformNode* node) {
  if (Signal* s = GetSignal(SIGNAL_ANIMATION_COMPLETE)) (*s)(node);
}
