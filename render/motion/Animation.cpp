#include "render/motion/Animation.h"

#include <cstring>

#include "render/scene/TransformNode.h"

namespace {

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

TransformNode* TargetAt(const Animation* track, TransformNode* const* targets, std::size_t count) {
  const std::uint32_t i = track->GetTargetIndex();
  return targets && i < count ? targets[i] : nullptr;
}

}  // namespace

Animation::Animation() = default;

Animation::~Animation() {
  delete[] name_;
  delete[] targetName_;
  // The chain is taken apart here rather than by each track deleting the
  // next, so that a long file cannot exhaust the stack.
  Animation* rest = next_;
  next_ = nullptr;
  while (rest) {
    Animation* after = rest->next_;
    rest->next_ = nullptr;
    delete rest;
    rest = after;
  }
}

void Animation::End(IData*) {}

void Animation::ApplyChain(float t, TransformNode* target) {
  for (Animation* a = this; a; a = a->next_) a->Apply(t, target);
}

void Animation::InitState(TransformNode*) {}

void Animation::ReleaseState(TransformNode* target) {
  if (target) target->FreeAnimState(this);
}

void Animation::SetName(const char* name) {
  delete[] name_;
  name_ = CopyText(name);
}

void Animation::SetTargetName(const char* name) {
  delete[] targetName_;
  targetName_ = CopyText(name);
}

Animation* Animation::SetNext(Animation* next) {
  Animation* old = next_;
  next_ = next;
  return old;
}

void Animation::InitStates(TransformNode* const* targets, std::size_t count) {
  for (Animation* a = this; a; a = a->next_)
    if (TransformNode* target = TargetAt(a, targets, count)) a->InitState(target);
}

void Animation::ApplyToTargets(float t, TransformNode* const* targets, std::size_t count) {
  // Entries are read afresh for each track: a target destroyed by what an
  // earlier track set off has been cleared from the array by then.
  for (Animation* a = this; a; a = a->next_)
    if (TransformNode* target = TargetAt(a, targets, count)) a->Apply(t, target);
}

void Animation::ReleaseStates(TransformNode* const* targets, std::size_t count) {
  for (Animation* a = this; a; a = a->next_)
    if (TransformNode* target = TargetAt(a, targets, count)) a->ReleaseState(target);
}

void Animation::InitChainStates(TransformNode* target) {
  if (!target) return;
  for (Animation* a = this; a; a = a->next_) a->InitState(target);
}
