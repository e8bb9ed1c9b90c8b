// A frame animation of a model definition: one image a frame, played by the
// frame timer, looping or once, forwards or reversed. Play-once raises the
// "animation complete" signal with the owner when it has ended.
#pragma once

#include <cstdint>

#include "framework/Vector2.h"
#include "render/scene/Sprite.h"

struct AnimRecord;
struct ModelDefinition;

class SpriteAnim : public Sprite {
 public:
  explicit SpriteAnim(TransformNode* owner);
  ~SpriteAnim() override;

  // For a record without frame lists.
  static Sprite* Create(Model* owner);

  void Draw() override;
  void Update() override;
  void SetTransform(const math::matrix3& world) override;
  // Frame duration := 1 / fps; an fps of 0 holds the first frame for ever.
  void SetFps(float fps) override;

  using Sprite::Setup;
  // The record is kept: it must live as long as the sprite (the renderer's
  // model table keeps it for the whole run). False for a record without
  // images, which draws nothing.
  virtual bool Setup(const AnimRecord& record);
  virtual void AllocFrames(std::uint32_t n);
  // Setup again into the frames already made, without choosing a frame.
  virtual bool Reinit(const AnimRecord& record);
  virtual void SetTime(float seconds);
  virtual float GetDuration() const;
  virtual void SetReverse(std::uint8_t reverse);
  // An index outside the frames is ignored.
  virtual void SetFrame(std::uint32_t index);
  virtual std::uint32_t GetFrameCount() const;

  void SetPlaying(std::uint8_t playing) { playing_ = playing; }
  void SetOnce(std::uint8_t once) { once_ = once; }
  bool IsPlaying() const { return playing_ != 0; }
  bool IsReversed() const { return reverse_ != 0; }
  // -1 before any frame was shown.
  int GetCurrentFrame() const { return current_; }
  float GetFrameDuration() const { return frameDuration_; }
  float GetTime() const { return time_; }
  // The frame that the time shows.
  std::uint32_t CurrentFrameIndex() const;
  // Where along the definition's named points (a polyline in the owner's
  // world) the animation's time stands; reversed it runs backwards.
  void GetPathPosition(math::vector2& out) const;

 protected:
  // Frame i's rectangle as its quad stores it.
  math::rect FrameRect(std::uint32_t i) const;
  // Fills frames from the record's images; with release the textures the
  // frames held before are given back first.
  void SetupFrames(const AnimRecord& record, bool release);
  void TakeFirstImage(const ImageRecord& first);
  void ReleaseFrames();

  const AnimRecord* record_ = nullptr;
  ModelDefinition* definition_ = nullptr;
  std::uint8_t dirty_ = 0;
  // Per frame: its texture, blend and UVs; the top-left vertex holds the
  // rectangle's (x0, y0), the top-right one its (x1, y1).
  Quad* frames_ = nullptr;
  std::uint32_t frameCount_ = 0;
  const math::matrix3* matrix_ = nullptr;
  int current_ = -1;
  float time_ = 0.0f;
  float frameDuration_ = 0.04f;
  std::uint8_t playing_ = 1;
  std::uint8_t once_ = 0;
  std::uint8_t pending_ = 0;
  std::uint8_t reverse_ = 0;
  // How many frames were made; the frame count may say otherwise (an
  // animation of frame lists counts its lists).
  std::uint32_t frameSlots_ = 0;
};
