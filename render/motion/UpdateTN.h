// Moves one node toward a target at a speed, optionally slowing down, and
// drives animations by the progress of the move or of a timed clock (the
// node's own animation clock), calling back on arrival and when the time is
// up. The node owns its mover; every mover is walked by the update list.
#pragma once

#include <cstdint>

#include "framework/Matrix3.h"
#include "framework/Vector2.h"
#include "render/motion/UpdateCallback.h"

class TransformNode;
class UpdateListener;

class UpdateTN {
 public:
  explicit UpdateTN(TransformNode* node);
  // Leaves the update list and the node, and frees the listener.
  virtual ~UpdateTN();
  UpdateTN(const UpdateTN&) = delete;
  UpdateTN& operator=(const UpdateTN&) = delete;

  // One step: deceleration, the move, the timed clock, then the callbacks.
  // The mover may be destroyed by a callback; it is not touched after that.
  virtual bool Update(float dt);

  // Starts a move from the node's position; speed and deceleration stay.
  void MoveTo(const math::vector2& target);
  void SetSpeed(float speed) { speed_ = speed; }
  float GetSpeed() const { return speed_; }
  float GetDeceleration() const { return deceleration_; }
  // The speed reaches 0 after t seconds; a time of 0 or less is ignored.
  void SetDecelerationTime(float t);
  // The move takes at least (or at most) t seconds: the speed is lowered
  // (or raised) to fit. Returns the travel time that results. A time of 0
  // or less changes nothing.
  float SetMinTravelTime(float t);
  float SetMaxTravelTime(float t);
  void SetHold(bool hold) { hold_ = hold ? 1 : 0; }
  bool IsHeld() const { return hold_ != 0; }
  bool IsIdle() const { return idle_ != 0; }

  // Animations by id (-1 none), applied at the move's progress or at the
  // timed clock's; their position tracks are offsets from the path.
  void SetMoveAnimation(std::int32_t id);
  void SetTimedAnimation(std::int32_t id, float seconds);
  std::int32_t GetMoveAnimation() const { return moveAnimation_; }
  std::int32_t GetTimedAnimation() const { return timedAnimation_; }
  // The mover owns the listener; a new one replaces (and frees) the old.
  void SetListener(UpdateListener* listener);
  void SetArrivalCallback(const UpdateCallback& callback) { arrival_ = callback; }
  void SetEndCallback(const UpdateCallback& callback) { end_ = callback; }

  TransformNode* GetNode() const { return node_; }
  const math::vector2& GetPosition() const { return position_; }
  const math::vector2& GetTarget() const { return target_; }
  const math::vector2& GetDirection() const { return direction_; }
  const math::vector2& GetStart() const { return start_; }
  float GetPathLength() const { return pathLength_; }
  // Places the node relative to the path: v.x runs along it from the start
  // (0) to the target (1), v.y across it.
  void ModulatePosition(const math::vector2& v);
  // Carries the mover's points into another space (the node was re-parented
  // keeping its world position).
  void TransformBy(const math::matrix3& m);

 private:
  // Marks on the stack of every Update running for this mover, set when the
  // mover is destroyed under it.
  struct LifeGuard {
    bool dead;
    LifeGuard* outer;
  };

  void Step(float dt, LifeGuard& guard);
  // The distance still to go over the speed; 0 without distance, and
  // without speed an endless time.
  float TravelTime() const;
  void ApplyAnimation(std::int32_t id, float progress, const LifeGuard& guard);

  TransformNode* node_;
  math::vector2 position_;
  math::vector2 target_;
  math::vector2 direction_{1.0f, 0.0f};
  float speed_ = 0.0f;
  UpdateCallback arrival_;
  UpdateCallback end_;
  std::int32_t moveAnimation_ = -1;
  std::int32_t timedAnimation_ = -1;
  float pathCos_ = 1.0f;
  float pathSin_ = 0.0f;
  float pathLength_ = 0.0f;
  float pathLengthSq_ = 0.0f;
  math::vector2 start_;
  std::uint8_t hold_ = 0;
  float deceleration_ = 0.0f;
  std::uint8_t idle_ = 1;
  std::uint8_t skipOnce_ = 0;
  UpdateListener* listener_ = nullptr;
  LifeGuard* guard_ = nullptr;
};
