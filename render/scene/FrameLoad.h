// The "Frame" element of a frame animation: the images one frame shows, as
// a comma-separated list of indexes into the animation's Sprite children.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/ILoadable.h"

class FrameLoad : public ILoadable {
 public:
  // Longer pieces of the list are cut to this many characters.
  static constexpr std::size_t kMaxPiece = 63;

  static ILoadable* Create();
  void Load(IData* parent, IElementLoad* element) override;

  // A piece without digits gives -1; an empty text gives one such entry,
  // a trailing comma one more; no attribute gives no entry.
  static std::vector<std::int32_t> ReadIndexList(const char* text);
  const std::vector<std::int32_t>& GetIndexes() const { return indexes_; }

 private:
  std::vector<std::int32_t> indexes_;
};
