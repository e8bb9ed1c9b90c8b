/*
 * Turns distance functions and paints into premultiplied float pixels, and builds soft shadows
 * from the same parts. Fill is the path from a shape to the picture: it clips the shape's box,
 * measures coverage pixel by pixel, asks the paint for a colour at the pixel's centre and lays the
 * premultiplied result over what is there. Shapes and paints are closures that hold copies of
 * their inputs, so a combined shape outlives the ones it was made from. The shadow functions work
 * on a layer of their own in a fixed order, cover, blur, tint, then Draw, because a tint keeps
 * nothing but the alpha that the earlier steps left.
 */
#include "tools/datagen/Image.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Sub-samples a side for the pixels that an edge passes through.
constexpr int kEdgeGrid = 8;

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Bits above the low 24 are ignored and the alpha is passed on unclamped. 0xF4B63F gives 244, 182
// and 63 over 255, about 0.957, 0.714 and 0.247.
Colour Rgb(std::uint32_t rgb, float alpha) {
  return Colour{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// Mixes straight colours, alpha included. A t outside 0 to 1 would extrapolate, so the gradients
// clamp it before they call this.
Colour Mix(const Colour& a, const Colour& b, float t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

Colour Scale(const Colour& c, float f) {
  return Colour{Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a};
}

Colour WithAlpha(const Colour& c, float alpha) { return Colour{c.r, c.g, c.b, alpha}; }

Paint Solid(const Colour& c) {
  return [c](float, float) { return c; };
}

Paint Linear(float x0, float y0, const Colour& c0, float x1, float y1, const Colour& c1) {
  return LinearStops(x0, y0, x1, y1, {{0.0f, c0}, {1.0f, c1}});
}

Paint LinearStops(float x0, float y0, float x1, float y1,
                  std::vector<std::pair<float, Colour>> stops) {
  // The stops must not be empty, since the closure reads front() and back(). When both end points
  // coincide, dx and dy are 0, the floor on length2 prevents a division by zero, and t is 0
  // everywhere.
  const float dx = x1 - x0, dy = y1 - y0;
  const float length2 = std::max(1e-6f, dx * dx + dy * dy);
  return [=](float x, float y) {
    // Projects the point onto the line and clamps it to the two ends. On a line from (0, 0) to (0,
    // 768), y = 384 gives t = 0.5; with stops at 0 and 0.55 that is 0.5 / 0.55, about 0.91 of the
    // way to the second colour.
    const float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / length2);
    if (t <= stops.front().first) return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
      if (t <= stops[i].first) {
        // Two stops at one position make a hard step, and the floor keeps the division finite.
        const float span = std::max(1e-6f, stops[i].first - stops[i - 1].first);
        return Mix(stops[i - 1].second, stops[i].second, (t - stops[i - 1].first) / span);
      }
    }
    return stops.back().second;
  };
}

Paint Radial(float cx, float cy, float radius, const Colour& c0, const Colour& c1) {
  return [=](float x, float y) {
    return Mix(c0, c1, Clamp01(Length(x - cx, y - cy) / std::max(1e-6f, radius)));
  };
}

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

// Clamping the colour keeps every channel at or below the alpha, which the other pixel operations
// rely on. Coverage is not clamped. Colour (1, 0.5, 0) with alpha 0.5 at coverage 0.5 becomes
// (0.25, 0.125, 0) with alpha 0.25.
Pixel Premultiply(const Colour& c, float coverage) {
  const float a = Clamp01(c.a) * coverage;
  return Pixel{Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a};
}

// Needs both pixels premultiplied; the sum then stays within 1 without a clamp. Alpha 0.25 over
// alpha 0.5 gives 0.25 + 0.5 x 0.75 = 0.625.
void Over(Pixel& dst, const Pixel& src) {
  const float keep = 1.0f - src.a;
  dst.r = src.r + dst.r * keep;
  dst.g = src.g + dst.g * keep;
  dst.b = src.b + dst.b * keep;
  dst.a = src.a + dst.a * keep;
}

namespace {

// The fraction of the pixel (x, y) that lies inside the shape.
float Coverage(const Shape& shape, int x, int y) {
  // The distance at the centre settles most pixels with one call. Half the diagonal is about
  // 0.707, so 0.75 leaves a little room. A combined shape may report less than its true distance,
  // which costs extra sampling but gives no wrong answer.
  const float d = shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  // Beyond half the diagonal no edge can cross the pixel.
  if (d >= 0.75f) return 0.0f;
  if (d <= -0.75f) return 1.0f;
  // Counts the samples at the centres of 8 x 8 cells, so coverage moves in steps of 1/64; 32
  // samples inside give 0.5.
  int inside = 0;
  for (int j = 0; j < kEdgeGrid; ++j) {
    const float sy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kEdgeGrid;
    for (int i = 0; i < kEdgeGrid; ++i) {
      const float sx = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kEdgeGrid;
      if (shape(sx, sy) < 0.0f) ++inside;
    }
  }
  return static_cast<float>(inside) / (kEdgeGrid * kEdgeGrid);
}

// The pixels a shape's box touches, clipped to the picture.
void ShapeSpan(const Shape& s, int width, int height, int& x0, int& y0, int& x1, int& y1) {
  // Gives a half-open range with a spare pixel on each side: a box from 10.3 to 20.2 spans 9 up to
  // but not including 22. A shape wholly off the picture ends with x0 >= x1 or y0 >= y1, and the
  // loops in Fill do not run.
  x0 = std::max(0, static_cast<int>(std::floor(s.x0)) - 1);
  y0 = std::max(0, static_cast<int>(std::floor(s.y0)) - 1);
  x1 = std::min(width, static_cast<int>(std::ceil(s.x1)) + 1);
  y1 = std::min(height, static_cast<int>(std::ceil(s.y1)) + 1);
}

}  // namespace

void Image::Fill(const Shape& shape, const Paint& paint, float opacity) {
  int x0, y0, x1, y1;
  ShapeSpan(shape, width_, height_, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float c = Coverage(shape, x, y);
      if (c <= 0.0f) continue;
      const Colour colour = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      Over(At(x, y), Premultiply(colour, c * opacity));
    }
  }
}

// White paint makes all four channels equal the coverage, so on an empty image the result is a
// mask whose alpha can be blurred, tinted or passed to MaskBy.
void Image::Cover(const Shape& shape, float opacity) {
  Fill(shape, Solid(Colour{1, 1, 1, 1}), opacity);
}

void Image::Draw(const Image& src, int x, int y, float opacity) {
  for (int j = 0; j < src.height_; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= height_) continue;
    for (int i = 0; i < src.width_; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= width_) continue;
      // Works on a copy and scales all four channels together, which keeps the pixel
      // premultiplied.
      Pixel p = src.At(i, j);
      p.r *= opacity;
      p.g *= opacity;
      p.b *= opacity;
      p.a *= opacity;
      Over(At(tx, ty), p);
    }
  }
}

// Pairs pixels by their index, not by position, so the widths must match or the rows slip against
// each other.
void Image::MaskBy(const Image& mask) {
  for (std::size_t i = 0; i < pixels_.size() && i < mask.pixels_.size(); ++i) {
    const float m = mask.pixels_[i].a;
    pixels_[i].r *= m;
    pixels_[i].g *= m;
    pixels_[i].b *= m;
    pixels_[i].a *= m;
  }
}

// Colour is rebuilt from alpha alone, and c's own alpha scales it: a pixel of alpha 0.8 tinted at
// alpha 0.5 ends at 0.4. The components of c are not clamped.
void Image::Tint(const Colour& c) {
  for (Pixel& p : pixels_) {
    const float a = p.a * c.a;
    p = Pixel{c.r * a, c.g * a, c.b * a, a};
  }
}

// Capping at the alpha keeps the pixel premultiplied for f above 1: red 0.4 at alpha 0.5 times 2
// stops at 0.5 instead of reaching 0.8.
void Image::Multiply(float f) {
  for (Pixel& p : pixels_) {
    p.r = std::min(p.a, p.r * f);
    p.g = std::min(p.a, p.g * f);
    p.b = std::min(p.a, p.b * f);
  }
}

void Image::Blur(float sigma) {
  if (sigma <= 0.0f || pixels_.empty()) return;
  // Three sigmas hold about 99.7% of the curve. Sigma 2 gives radius 6 and 13 weights.
  const int radius = static_cast<int>(std::ceil(sigma * 3.0f));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const float v = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
    kernel[static_cast<std::size_t>(i + radius)] = v;
    sum += v;
  }
  // The cut-off curve is scaled to a sum of 1, so that an even area keeps its value.
  for (float& v : kernel) v /= sum;

  // Each row or column is finished in this buffer before it is written back; writing in place
  // would feed blurred pixels into their neighbours.
  std::vector<Pixel> line;
  auto pass = [&](int count, int length, auto at) {
    line.assign(static_cast<std::size_t>(length), Pixel{});
    for (int k = 0; k < count; ++k) {
      for (int i = 0; i < length; ++i) {
        Pixel acc;
        for (int t = -radius; t <= radius; ++t) {
          const int s = i + t;
          // Pixels past the border count as transparent and the weights are not rescaled, so a
          // picture fades towards its edges. Callers that want a whole blur leave a margin.
          if (s < 0 || s >= length) continue;
          const Pixel& p = at(k, s);
          const float w = kernel[static_cast<std::size_t>(t + radius)];
          acc.r += p.r * w;
          acc.g += p.g * w;
          acc.b += p.b * w;
          acc.a += p.a * w;
        }
        line[static_cast<std::size_t>(i)] = acc;
      }
      for (int i = 0; i < length; ++i) at(k, i) = line[static_cast<std::size_t>(i)];
    }
  };
  // A Gaussian splits into a pass along the rows and one down the columns. At sigma 2 that is 26
  // reads a pixel instead of 169.
  pass(height_, width_, [this](int row, int x) -> Pixel& { return At(x, row); });
  pass(width_, height_, [this](int column, int y) -> Pixel& { return At(column, y); });
}

Pixel Image::Sample(float x, float y) const {
  // Pixel centres lie at halves, so x = 2.5 reads pixel 2 alone and x = 3 blends pixels 2 and 3
  // equally. floor is needed below 0, where a cast would round towards 0: x = 0.25 gives ix = -1,
  // and pixel 0 gets weight 0.75.
  const float fx = x - 0.5f, fy = y - 0.5f;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  Pixel out;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int px = ix + i, py = iy + j;
      if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
      const float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
      const Pixel& p = At(px, py);
      out.r += p.r * w;
      out.g += p.g * w;
      out.b += p.b * w;
      out.a += p.a * w;
    }
  }
  return out;
}

Pixel Image::SampleBox(float x, float y, float half, int grid) const {
  Pixel out;
  for (int j = 0; j < grid; ++j) {
    for (int i = 0; i < grid; ++i) {
      // Samples sit at the centres of the grid's cells: half = 1 with grid = 2 reads x - 0.5 and x
      // + 0.5. The grid must be at least 1, since its square divides the sum.
      const float sx = x - half + 2 * half * (static_cast<float>(i) + 0.5f) / grid;
      const float sy = y - half + 2 * half * (static_cast<float>(j) + 0.5f) / grid;
      const Pixel p = Sample(sx, sy);
      out.r += p.r;
      out.g += p.g;
      out.b += p.b;
      out.a += p.a;
    }
  }
  const float n = static_cast<float>(grid * grid);
  return Pixel{out.r / n, out.g / n, out.b / n, out.a / n};
}

// Whatever part of the box overhangs the picture stays transparent.
Image Image::Crop(int x, int y, int width, int height) const {
  Image out(width, height);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (x + i >= 0 && y + j >= 0 && x + i < width_ && y + j < height_)
        out.At(i, j) = At(x + i, y + j);
  return out;
}

Shape RoundedBox(float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  // The radius is held to half the shorter side, so a 100 x 20 box asked for radius 50 gets 10 and
  // fully round ends.
  const float r = std::min(radius, std::min(hx, hy));
  return Shape{[=](float x, float y) {
                 // Measures from an inner box shrunk by r, then takes r off. In a 10 x 10 box with
                 // r = 2, the centre has q = -3 and distance -5; the corner point has q = (2, 2)
                 // and distance 2.83 - 2 = 0.83, outside the rounding.
                 const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
                 return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                        std::min(std::max(qx, qy), 0.0f) - r;
               },
               x0, y0, x1, y1};
}

Shape Circle(float cx, float cy, float radius) {
  return Shape{[=](float x, float y) { return Length(x - cx, y - cy) - radius; }, cx - radius,
               cy - radius, cx + radius, cy + radius};
}

Shape Capsule(float x0, float y0, float x1, float y1, float halfWidth) {
  const float dx = x1 - x0, dy = y1 - y0;
  // With both ends at one point, t is 0 and the shape is a circle.
  const float length2 = std::max(1e-6f, dx * dx + dy * dy);
  return Shape{[=](float x, float y) {
                 const float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / length2);
                 return Length(x - (x0 + t * dx), y - (y0 + t * dy)) - halfWidth;
               },
               std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth,
               std::max(x0, x1) + halfWidth, std::max(y0, y1) + halfWidth};
}

Shape Polygon(std::vector<std::pair<float, float>> points) {
  float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
  for (const auto& p : points) {
    bx0 = std::min(bx0, p.first);
    by0 = std::min(by0, p.second);
    bx1 = std::max(bx1, p.first);
    by1 = std::max(by1, p.second);
  }
  return Shape{[points](float x, float y) {
                 float best = 1e9f;
                 bool inside = false;
                 const std::size_t n = points.size();
                 // j trails i and starts at the last point, which closes the outline. With no
                 // points the loop is skipped and everything is outside.
                 for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                   const float ax = points[j].first, ay = points[j].second;
                   const float bx = points[i].first, by = points[i].second;
                   const float ex = bx - ax, ey = by - ay;
                   const float t =
                       Clamp01(((x - ax) * ex + (y - ay) * ey) / std::max(1e-9f, ex * ex + ey * ey));
                   best = std::min(best, Length(x - (ax + t * ex), y - (ay + t * ey)));
                   // Each edge crossed to the right of the point flips the answer, so winding does
                   // not matter. Testing one end with > and the other the same way counts a shared
                   // corner once and skips level edges, whose by - ay would be 0.
                   if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / (by - ay)) inside = !inside;
                 }
                 return inside ? -best : best;
               },
               bx0, by0, bx1, by1};
}

Shape Union(Shape a, Shape b) {
  return Shape{[a, b](float x, float y) { return std::min(a(x, y), b(x, y)); },
               std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
               std::max(a.y1, b.y1)};
}

// Negating b turns its outside into inside. Cutting never enlarges a, so its box still holds.
Shape Subtract(Shape a, Shape b) {
  return Shape{[a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); }, a.x0, a.y0, a.x1,
               a.y1};
}

// Boxes that do not meet give one with its corners reversed, and nothing lies inside.
Shape Intersect(Shape a, Shape b) {
  return Shape{[a, b](float x, float y) { return std::max(a(x, y), b(x, y)); },
               std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
}

// Moves the edge by shifting the zero level: with d = -1.5, a point 1 pixel inside reads 0.5 and
// is now outside. Sharp corners grow rounded.
Shape Grow(Shape s, float d) {
  return Shape{[s, d](float x, float y) { return s(x, y) - d; }, s.x0 - d, s.y0 - d, s.x1 + d,
               s.y1 + d};
}

Shape Translate(Shape s, float dx, float dy) {
  return Shape{[s, dx, dy](float x, float y) { return s(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy,
               s.x1 + dx, s.y1 + dy};
}

namespace {

// A layer for an effect around a shape: the pixels of the shape's box grown
// by the margin; (x, y) is its place in the picture, which it may overhang so
// that a blur sees the shape whole.
struct Layer {
  Image image;
  int x = 0, y = 0;
};

Layer LayerAround(const Shape& shape, float margin) {
  Layer l;
  l.x = static_cast<int>(std::floor(shape.x0 - margin));
  l.y = static_cast<int>(std::floor(shape.y0 - margin));
  const int x1 = static_cast<int>(std::ceil(shape.x1 + margin));
  const int y1 = static_cast<int>(std::ceil(shape.y1 + margin));
  l.image = Image(std::max(0, x1 - l.x), std::max(0, y1 - l.y));
  return l;
}

}  // namespace

void DropShadow(Image& image, const Shape& shape, float dx, float dy, float sigma,
                const Colour& colour) {
  const Shape moved = Translate(shape, dx, dy);
  // The margin exceeds the blur's radius: sigma 6 blurs 18 pixels out and the layer leaves 20.
  Layer l = LayerAround(moved, sigma * 3 + 2);
  l.image.Cover(Translate(moved, static_cast<float>(-l.x), static_cast<float>(-l.y)));
  l.image.Blur(sigma);
  l.image.Tint(colour);
  image.Draw(l.image, l.x, l.y);
}

void InnerShadow(Image& image, const Shape& shape, float dx, float dy, float sigma,
                 const Colour& colour) {
  // Everything but the shape, in a frame wide enough for the blur to see.
  const float margin = sigma * 3 + std::fabs(dx) + std::fabs(dy) + 2;
  Layer l = LayerAround(shape, margin);
  const float ox = static_cast<float>(-l.x), oy = static_cast<float>(-l.y);
  const Shape local = Translate(shape, ox, oy);
  // Even after the shift by dx and dy, the frame reaches at least 3 sigma + 2 pixels past the
  // shape. That is beyond the blur's radius, so the frame's outer edge does not thin the shadow
  // inside.
  Shape frame = RoundedBox(local.x0 - margin, local.y0 - margin, local.x1 + margin,
                           local.y1 + margin, 0);
  // Shifting the hole lets the surround into the shape on the side it moves away from: a positive
  // dy puts the shadow along the top edge.
  l.image.Cover(Translate(Subtract(frame, local), dx, dy));
  l.image.Blur(sigma);
  // The mask is the unshifted shape and is applied after the blur, which would otherwise spread
  // the shadow outside again.
  Image inside(l.image.Width(), l.image.Height());
  inside.Cover(local);
  l.image.MaskBy(inside);
  l.image.Tint(colour);
  image.Draw(l.image, l.x, l.y);
}

float Noise(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so negative coordinates are well defined too.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly. Both ends can occur, so a caller that scales the result to an
  // index must handle 1.
  return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

}  // namespace datagen
