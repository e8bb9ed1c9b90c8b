/*
 * Moves a node along a straight path to a target and plays a timed animation against the node's
 * clock. MoveTo fixes the path; each Update then adjusts the speed, advances the position, applies
 * the move animation and finally counts down the clock. SetDecelerationTime and the travel time
 * setters work from the current speed or target, so those must be set first. Listeners, animations
 * and callbacks may destroy the mover in mid-step, so Step checks a guard after such calls before
 * it touches a member again.
 */
#include "render/motion/UpdateTN.h"

#include <cmath>
#include <limits>

#include "render/motion/Animation.h"
#include "render/motion/AnimationManager.h"
#include "render/scene/TransformNode.h"
#include "render/motion/UpdateList.h"
#include "render/motion/UpdateListener.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

Animation* FindAnimation(std::int32_t id) {
  if (id == -1) return nullptr;
  return AnimationManager::Instance()->GetAnimation(static_cast<std::uint32_t>(id));
}

}  // namespace

UpdateTN::UpdateTN(TransformNode* node) : node_(node) {}

UpdateTN::~UpdateTN() {
  // Updates can nest, each with a guard on its own stack frame, and all of them have to learn that
  // the mover is gone.
  for (LifeGuard* g = guard_; g; g = g->outer) g->dead = true;
  if (Singleton<UpdateList>::Exists()) UpdateList::Instance()->Remove(this);
  if (node_ && node_->GetUpdater() == this) node_->SetUpdater(nullptr);
  delete listener_;
}

void UpdateTN::MoveTo(const math::vector2& target) {
  idle_ = 0;
  target_ = target;
  const math::vector2 from = node_ ? node_->GetPosition() : position_;
  direction_ = target - from;
  pathLengthSq_ = direction_.LengthSq();
  pathLength_ = direction_.Length();
  direction_.Normalize();
  float c = direction_.x;
  // Rounding can leave the component just outside -1 to 1, where acos gives NaN.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  float h = std::acos(c);
  // With this half turn pathSin_ comes out as minus direction_.y on both sides: (0.6, 0.8) gives
  // -0.8 and (0.6, -0.8) gives 0.8.
  if (direction_.y <= 0.0f) h += kPi;
  pathCos_ = c;
  pathSin_ = -std::sin(h);
  position_ = start_ = from;
}

void UpdateTN::SetDecelerationTime(float t) {
  // Takes the sign of the speed, so a negative speed also shrinks toward zero. Speed 10 over 2
  // seconds gives 5.
  if (t > 0.0f) deceleration_ = speed_ / t;
}

float UpdateTN::TravelTime() const {
  const float d = node_ ? (target_ - node_->GetPosition()).Length() : 0.0f;
  if (d == 0.0f) return 0.0f;
  const float speed = std::fabs(speed_);
  return speed > 0.0f ? d / speed : std::numeric_limits<float>::infinity();
}

float UpdateTN::SetMinTravelTime(float t) {
  const float time = TravelTime();
  if (!(t > 0.0f) || !(t > time)) return time;
  speed_ = (target_ - node_->GetPosition()).Length() / t;
  return t;
}

float UpdateTN::SetMaxTravelTime(float t) {
  const float time = TravelTime();
  // At distance 100 and speed 20 the trip takes 5 seconds, and a limit of 4 raises the speed to
  // 25. A mover without speed has an infinite time, so a finite positive limit sets it going.
  if (!(t > 0.0f) || !(t < time)) return time;
  speed_ = (target_ - node_->GetPosition()).Length() / t;
  return t;
}

void UpdateTN::SetMoveAnimation(std::int32_t id) {
  moveAnimation_ = id;
  if (Animation* a = FindAnimation(id)) a->InitChainStates(node_);
  Update(0.0f);
}

void UpdateTN::SetTimedAnimation(std::int32_t id, float seconds) {
  timedAnimation_ = id;
  if (node_) {
    node_->SetDuration(seconds);
    start_ = node_->GetPosition();
  }
  if (Animation* a = FindAnimation(id)) a->InitChainStates(node_);
  Update(0.0f);
}

void UpdateTN::SetListener(UpdateListener* listener) {
  if (listener == listener_) return;
  delete listener_;
  listener_ = listener;
}

void UpdateTN::ModulatePosition(const math::vector2& v) {
  skipOnce_ = 1;
  if (!node_) return;
  const float c = pathCos_, s = pathSin_, l = pathLength_;
  // Path coordinates: (0, 0) is the start, (1, 0) the target, and v.y shifts sideways in units of
  // the path length.
  node_->SetPosition(math::vector2(start_.x + (v.x * c - v.y * s) * l,
                                   start_.y - (v.x * s + v.y * c) * l));
}

void UpdateTN::TransformBy(const math::matrix3& m) {
  position_ = position_ * m;
  target_ = target_ * m;
  start_ = start_ * m;
  direction_ = m.RotateVector(direction_.x, direction_.y);
}

void UpdateTN::ApplyAnimation(std::int32_t id, float progress, const LifeGuard& guard) {
  Animation* animation = FindAnimation(id);
  if (!animation) return;
  const math::vector2 q = node_->GetPosition();
  animation->ApplyChain(progress, node_);
  if (guard.dead) return;
  if (skipOnce_) {
    skipOnce_ = 0;
    return;
  }
  const math::vector2 moved = node_->GetPosition();
  // A position the animation wrote is an offset from where the node stood; one set by
  // ModulatePosition is already absolute and returned above.
  if (moved != q) node_->SetPosition(moved + q);
}

bool UpdateTN::Update(float dt) {
  if (!node_) return true;
  LifeGuard guard{false, guard_};
  guard_ = &guard;
  Step(dt, guard);
  // On a destroyed mover guard_ is freed memory.
  if (!guard.dead) guard_ = guard.outer;
  return true;
}

void UpdateTN::Step(float dt, LifeGuard& guard) {
  if (deceleration_ != 0.0f) {
    const float s = speed_ - deceleration_ * dt;
    if (s * speed_ <= 0.0f) {
      speed_ = 0.0f;
      deceleration_ = 0.0f;
    } else {
      speed_ = s;
    }
  }

  bool arrived = false;
  if (!idle_) {
    const math::vector2 p = position_ + direction_ * (std::fabs(speed_) * dt);
    const math::vector2 r = target_ - p;
    if (!hold_) {
      position_ = p;
      // True on reaching or passing the target, and also for a path of no length. With 10 to go in
      // steps of 4, the third step reaches 12 and the node is put at 10.
      if (!(r.Dot(direction_) > 0.0f)) {
        node_->SetPosition(target_);
        idle_ = 1;
        arrived = true;
      }
    }
    if (!idle_) {
      // Also drops the offset the move animation added last time, which would otherwise pile up.
      node_->SetPosition(position_);
      if (moveAnimation_ != -1 || listener_) {
        // A path of no length has made no progress.
        const float progress =
            pathLengthSq_ > 0.0f ? std::sqrt((position_ - start_).LengthSq() / pathLengthSq_) : 0.0f;
        if (listener_) {
          listener_->OnProgress(node_, progress);
          if (guard.dead) return;
        }
        ApplyAnimation(moveAnimation_, progress, guard);
        if (guard.dead) return;
      }
    }
  }

  float* left = nullptr;
  const float total = node_->GetClock(left);
  if (*left > 0.0f) {
    *left -= dt;
    if (*left <= 0.0f) {
      if (Animation* a = FindAnimation(timedAnimation_)) {
        a->ApplyChain(1.0f, node_);
        if (guard.dead) return;
      }
      end_.Invoke(node_);
      // An arrival in the same step is still reported.
      if (guard.dead || !arrived) return;
      arrival_.Invoke(node_);
      // Falling through would report the arrival twice.
      return;
    }
    if (timedAnimation_ != -1 || listener_) {
      const float progress = total > 0.0f ? 1.0f - *left / total : 1.0f;
      if (listener_) {
        listener_->OnProgress(node_, progress);
        if (guard.dead) return;
      }
      ApplyAnimation(timedAnimation_, progress, guard);
      if (guard.dead) return;
    }
  }

  if (arrived) arrival_.Invoke(node_);
}
