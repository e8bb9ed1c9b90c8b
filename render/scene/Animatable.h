// The animation clock every node carries, and the per-animation state blocks
// that some animation tracks keep on the nodes they play on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Animation;

class Animatable {
 public:
  Animatable();
  virtual ~Animatable();
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;

  // Kept for the layout of the virtual table; nothing overrides or calls it.
  virtual void EmptyHook() {}

  // Time left = total = t.
  void SetDuration(float t);
  // Time left = total, so a looping animation starts over.
  void Rewind();
  // Time left = total - t.
  void SetElapsed(float t);
  // The progress reached so far, (total - left) / total; the clock then runs
  // on by its timer channel's frame time. A clock of no length (total 0 or
  // less) reports 1: it is done at once.
  float AdvanceClock();
  void SetTimerChannel(std::uint32_t request);
  std::uint32_t GetTimerChannel() const { return channel_; }
  // The total time; left points at the time left, so a caller can count the
  // clock down itself.
  float GetClock(float*& left);

  // One block of state per animation: allocating again replaces the block.
  // Blocks start zero-filled.
  void* AllocAnimState(Animation* animation, std::size_t size);
  void* GetAnimState(Animation* animation) const;
  void FreeAnimState(Animation* animation);

 private:
  struct StateBlock {
    Animation* key;
    std::unique_ptr<unsigned char[]> bytes;
  };

  float timeLeft_ = 0.0f;
  float totalTime_ = 0.0f;
  std::uint32_t channel_ = 0;
  std::vector<StateBlock> states_;
};
