// Resampling filters over 32-bit ARGB pixels (alpha in bits 24-31), rows
// from the top, each row exactly as many pixels as the image is wide. Only
// the extents of the two rectangles enter the computation: source and
// destination are both addressed from their pixel (0, 0).
#pragma once

#include <cstdint>

#include "framework/Rect.h"
#include "framework/Vector2.h"
#include "render/device/Gfx.h"

class Gfx::Filter {
 public:
  // Alpha, red, green and blue as floats of 0 to 255.
  struct Color {
    float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
    void Clear() { a = r = g = b = 0.0f; }
    void Add(const Color& c) {
      a += c.a;
      r += c.r;
      g += c.g;
      b += c.b;
    }
    void Multiply(float s) {
      a *= s;
      r *= s;
      g *= s;
      b *= s;
    }
  };

  Filter();
  virtual void Apply() = 0;
  void SetSource(std::uint32_t* pixels, const math::rect& rect, const math::vector2& size);
  void SetDest(std::uint32_t* pixels, const math::rect& rect, const math::vector2& size);
  // The source pixel split into channels; transparent black outside the
  // source size.
  Color ReadPixel(int x, int y) const;

 protected:
  ~Filter() = default;

  std::uint32_t* source_ = nullptr;
  math::rect sourceRect_;
  math::vector2 sourceSize_;
  std::uint32_t* dest_ = nullptr;
  math::rect destRect_;
  math::vector2 destSize_;
};

// The box (area-average) filter: every destination pixel becomes the
// weighted sum of the source pixels under the area that maps onto it.
class Gfx::SquareFilter : public Gfx::Filter {
 public:
  // Writes every pixel of the destination size.
  void Apply() override;
  // Destination extent over source extent, on each axis (below 1 shrinks).
  math::vector2 ComputeScale() const;
  // The source area under destination pixel (x, y).
  math::rect GetSourceRect(int x, int y) const;
  Color AccumulateSource(const math::rect& area) const;
  // Clamped to 0..255 and truncated; nothing outside the destination size.
  void WritePixel(int x, int y, const Color& color);

 private:
  math::vector2 scale_;
};
