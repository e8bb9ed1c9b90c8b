// A frame animation whose frames are made of several images: each frame
// list of the record names the images its frame shows.
#pragma once

#include <cstdint>

#include "render/scene/SpriteAnim.h"

class SpriteAnimArray : public SpriteAnim {
 public:
  explicit SpriteAnimArray(TransformNode* owner);
  ~SpriteAnimArray() override;

  // For a record with frame lists.
  static Sprite* Create(Model* owner);

  void Draw() override;
  bool Setup(const AnimRecord& record) override;
  bool Reinit(const AnimRecord& record) override;
  // Shows frame list i; entries that name no image of the record are
  // skipped.
  void SetFrame(std::uint32_t index) override;

  std::uint32_t GetQuadCount() const { return quadCount_; }
  const Quad* GetQuads() const { return quads_; }
  const math::rect* GetRects() const { return rects_; }

 private:
  std::uint32_t ListCount() const;

  Quad* quads_ = nullptr;
  math::rect* rects_ = nullptr;
  std::uint32_t quadCount_ = 0;
  std::uint32_t quadSlots_ = 0;
};
