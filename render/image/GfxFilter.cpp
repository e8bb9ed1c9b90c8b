#include "render/image/GfxFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWholeEpsilon = 1e-5f;

// Pixel counts from a size as the filter reads them.
long long Count(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 1e9f ? 1000000000LL : static_cast<long long>(v);
}

// trunc(v), held to a range that every loop bound below fits in.
long long Trunc(double v) {
  if (!(v > -4e18)) return v == v ? -4000000000000000000LL : 0;
  if (v >= 4e18) return 4000000000000000000LL;
  return static_cast<long long>(v);
}

bool IsWhole(double v) { return v - std::trunc(v) < kWholeEpsilon; }

// The columns (or rows) under [from, to): the first, the end (exclusive),
// and the weight of each.
struct Span {
  double from, to;
  long long first, end;
  float scale;
  Span(double f, double t, float s) : from(f), to(t), scale(s) {
    first = Trunc(from);
    end = IsWhole(to) ? Trunc(to) : Trunc(to) + 1;
  }
  float Weight(long long i) const {
    double w = 1.0;
    if (i == first && i == end - 1) {
      // An area inside one column (when enlarging) covers only its share
      // of it, not the whole column.
      const double lo = IsWhole(from) ? std::trunc(from) : from;
      const double hi = IsWhole(to) ? std::trunc(to) : to;
      w = std::max(0.0, std::min(hi, static_cast<double>(i + 1)) - std::max(lo, static_cast<double>(i)));
    } else if (i == first) {
      if (!IsWhole(from)) w = static_cast<double>(i + 1) - from;
    } else if (i == end - 1) {
      if (!IsWhole(to)) w = to - static_cast<double>(i);
    }
    return static_cast<float>(w) * scale;
  }
};

std::uint32_t Channel(float v) {
  return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

Gfx::Filter::Filter() {
  sourceRect_.MakeEmpty();
  destRect_.MakeEmpty();
}

void Gfx::Filter::SetSource(std::uint32_t* pixels, const math::rect& rect,
                            const math::vector2& size) {
  source_ = pixels;
  sourceRect_ = rect;
  sourceSize_ = size;
}

void Gfx::Filter::SetDest(std::uint32_t* pixels, const math::rect& rect,
                          const math::vector2& size) {
  dest_ = pixels;
  destRect_ = rect;
  destSize_ = size;
}

Gfx::Filter::Color Gfx::Filter::ReadPixel(int x, int y) const {
  Color c;
  const long long w = Count(sourceSize_.x), h = Count(sourceSize_.y);
  if (!source_ || x < 0 || y < 0 || x >= w || y >= h) return c;
  const std::uint32_t p = source_[static_cast<std::size_t>(y) * w + x];
  c.a = static_cast<float>(p >> 24);
  c.r = static_cast<float>((p >> 16) & 0xFFu);
  c.g = static_cast<float>((p >> 8) & 0xFFu);
  c.b = static_cast<float>(p & 0xFFu);
  return c;
}

math::vector2 Gfx::SquareFilter::ComputeScale() const {
  return math::vector2(destRect_.GetWidth() / sourceRect_.GetWidth(),
                       destRect_.GetHeight() / sourceRect_.GetHeight());
}

math::rect Gfx::SquareFilter::GetSourceRect(int x, int y) const {
  return math::rect(static_cast<float>(x) / scale_.x, static_cast<float>(y) / scale_.y,
                    static_cast<float>(x + 1) / scale_.x, static_cast<float>(y + 1) / scale_.y);
}

Gfx::Filter::Color Gfx::SquareFilter::AccumulateSource(const math::rect& area) const {
  Color sum;
  const Span columns(area.min.x, area.max.x, scale_.x);
  const Span rows(area.min.y, area.max.y, scale_.y);
  // Pixels outside the source read as transparent black and add nothing,
  // so the walk keeps to the source.
  const long long w = Count(sourceSize_.x), h = Count(sourceSize_.y);
  const long long i0 = std::max(columns.first, 0LL), i1 = std::min(columns.end, w);
  const long long j0 = std::max(rows.first, 0LL), j1 = std::min(rows.end, h);
  for (long long j = j0; j < j1; ++j) {
    const float rowWeight = rows.Weight(j);
    for (long long i = i0; i < i1; ++i) {
      Color c = ReadPixel(static_cast<int>(i), static_cast<int>(j));
      c.Multiply(columns.Weight(i) * rowWeight);
      sum.Add(c);
    }
  }
  return sum;
}

void Gfx::SquareFilter::WritePixel(int x, int y, const Color& color) {
  const long long w = Count(destSize_.x), h = Count(destSize_.y);
  if (!dest_ || x < 0 || y < 0 || x >= w || y >= h) return;
  dest_[static_cast<std::size_t>(y) * w + x] =
      Channel(color.a) << 24 | Channel(color.r) << 16 | Channel(color.g) << 8 | Channel(color.b);
}

void Gfx::SquareFilter::Apply() {
  scale_ = ComputeScale();
  // A destination rectangle without extent (or one of NaN) would put every
  // source area at infinity: nothing maps, nothing is written.
  if (scale_.x == 0.0f || scale_.y == 0.0f || std::isnan(scale_.x) || std::isnan(scale_.y))
    return;
  const long long w = Count(destSize_.x), h = Count(destSize_.y);
  for (long long y = 0; y < h; ++y) {
    for (long long x = 0; x < w; ++x) {
      const math::rect area = GetSourceRect(static_cast<int>(x), static_cast<int>(y));
      WritePixel(static_cast<int>(x), static_cast<int>(y), AccumulateSource(area));
    }
  }
}

void Gfx::ResampleTexture(std::uint32_t source, std::uint32_t dest, const math::rect& sourceRect,
                          const math::rect& destRect) {
  const math::vector2 sourceSize = GetTextureSize(source), destSize = GetTextureSize(dest);
  int sourcePitch = 0, destPitch = 0;
  std::uint32_t* from = LockTexture(source, sourcePitch);
  if (!from) return;
  std::uint32_t* to = LockTexture(dest, destPitch);
  if (!to) {
    UnlockTexture(source);
    return;
  }
  // The filter reads and writes rows exactly as wide as the texture.
  if (static_cast<float>(sourcePitch) == sourceSize.x * 4 &&
      static_cast<float>(destPitch) == destSize.x * 4) {
    SquareFilter filter;
    filter.SetSource(from, sourceRect, sourceSize);
    filter.SetDest(to, destRect, destSize);
    filter.Apply();
  }
  UnlockTexture(dest);
  UnlockTexture(source);
}
