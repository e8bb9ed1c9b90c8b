#include "render/motion/AnimationManager.h"

#include <cstring>

#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/Timer.h"
#include "render/motion/Animation.h"
#include "render/scene/TransformNode.h"

AnimationManager::AnimationManager() = default;

AnimationManager::~AnimationManager() {
  playing_.clear();
  for (Animation* first : animations_) delete first;
  animations_.clear();
}

std::int32_t AnimationManager::AddAnimation(Animation* first) {
  if (!first) return -1;
  animations_.push_back(first);
  return static_cast<std::int32_t>(animations_.size() - 1);
}

Animation* AnimationManager::GetAnimation(std::uint32_t id) const {
  return id < animations_.size() ? animations_[id] : nullptr;
}

const char* AnimationManager::GetAnimationName(std::uint32_t id) const {
  const Animation* first = GetAnimation(id);
  return first ? first->GetName() : nullptr;
}

std::int32_t AnimationManager::FindAnimation(const char* name) const {
  if (!name) return -1;
  for (std::size_t i = 0; i < animations_.size(); ++i) {
    const char* n = animations_[i]->GetName();
    if (n && std::strcmp(n, name) == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void AnimationManager::Play(std::uint32_t id, TransformNode* node, Callback callback, float delay) {
  if (!node) return;
  Animation* first = GetAnimation(id);
  ++busy_;
  // In the list before anything is applied, so that a node destroyed by
  // what the start state sets off is cleared from the targets.
  playing_.emplace_back(first, node, callback, delay);
  PlayingAnimation& record = playing_.back();
  if (first) {
    record.FindTargets();
    first->InitStates(record.Targets(), record.TargetCount());
    const float progress = node->AdvanceClock();
    first->ApplyToTargets(progress, record.Targets(), record.TargetCount());
  }
  --busy_;
  Sweep();
}

void AnimationManager::Update() {
  const float dt = Timer::Instance()->GetDelta();
  ++busy_;
  // One pass: each record is handled once a frame, also when a callback
  // stops animations; records started during the pass are reached in it.
  for (PlayingAnimation& r : playing_) {
    if (r.removed) continue;
    if (r.delay > 0.0f) {
      r.delay -= dt;
      continue;
    }
    const float progress = r.node->AdvanceClock();
    if (progress < 1.0f) {
      if (r.first) r.first->ApplyToTargets(progress, r.Targets(), r.TargetCount());
      continue;
    }
    if (r.first && r.first->GetLoop()) {
      r.node->Rewind();
      continue;
    }
    if (r.first) r.first->ApplyToTargets(1.0f, r.Targets(), r.TargetCount());
    // Stopped by what its end state set off: no completion.
    if (r.removed) continue;
    TransformNode* node = r.node;
    TransformNode* argument = r.callbackArgument;
    const Callback callback = r.callback;
    // Ended before the callback, so that an animation the callback starts
    // on the node keeps the state blocks it makes.
    End(r);
    if (callback) (argument->*callback)();
    // A node the callback destroyed is not announced.
    if (!r.nodeDied) EmitComplete(node);
  }
  --busy_;
  Sweep();
}

void AnimationManager::Stop(TransformNode* node, bool applyEnd) {
  ++busy_;
  for (PlayingAnimation& r : playing_) {
    if (r.removed || r.node != node) continue;
    if (applyEnd && r.first) r.first->ApplyToTargets(1.0f, r.Targets(), r.TargetCount());
    End(r);
  }
  --busy_;
  Sweep();
}

void AnimationManager::ForgetNode(TransformNode* node) {
  for (PlayingAnimation& r : playing_) {
    if (r.node == node) {
      r.nodeDied = true;
      End(r);
      continue;
    }
    // Its state blocks go with it.
    for (TransformNode*& target : r.targets)
      if (target == node) target = nullptr;
  }
  Sweep();
}

std::size_t AnimationManager::CountPlaying(const TransformNode* node) const {
  std::size_t n = 0;
  for (const PlayingAnimation& r : playing_)
    if (!r.removed && (!node || r.node == node)) ++n;
  return n;
}

void AnimationManager::End(PlayingAnimation& record) {
  if (record.removed) return;
  record.removed = true;
  record.ReleaseTargets();
}

void AnimationManager::Sweep() {
  if (busy_ > 0) return;
  playing_.remove_if([](const PlayingAnimation& r) { return r.removed; });
}

void AnimationManager::SetEventTable(const AnimEventName* table) { events_ = table; }

std::int32_t AnimationManager::FindEventValue(const char* name, const char* file) const {
  if (name && events_)
    for (const AnimEventName* e = events_; e->name; ++e)
      if (std::strcmp(e->name, name) == 0) return e->value;
  Out_log("Animation event:%s not defined in file:%s", name ? name : "", file ? file : "");
  return 0;
}

void AnimationManager::EmitEvent(std::int32_t value) {
  if (Signal* s = GetSignal(SIGNAL_ANIMATION_EVENT)) (*s)(value);
}

void AnimationManager::EmitComplete(TransformNode* node) {
  if (Signal* s = GetSignal(SIGNAL_ANIMATION_COMPLETE)) (*s)(node);
}
